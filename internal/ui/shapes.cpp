/*
 * Each function turns constraints, a pixel count or a dp length into at most one fill or stroke op
 * and returns the size it occupies, which callers use to centre or stack it.
 */
#include "internal/ui/shapes.h"

#include <algorithm>

#include "internal/toolkit/ops.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Dimensions roundFill(tk::Color c, float radiusDp, tk::Context& ctx) {
  const int w = ctx.constraints.min.x, h = ctx.constraints.min.y;
  // A radius of 999 dp gives fully round ends: at 100 x 25 px it is cut to 25 / 2 = 12.
  const int r = std::min(ctx.Dp(radiusDp), std::min(w, h) / 2);
  // An empty area records no op yet still reports its size.
  if (w > 0 && h > 0) {
    ctx.ops->FillRRect({{0, 0}, {float(w), float(h)}}, tk::Radii::All(float(r)), c);
  }
  return {{w, h}, 0};
}

tk::Dimensions circle(tk::Color c, int d, tk::Context& ctx) {
  if (d <= 0) return {{0, 0}, 0};
  ctx.ops->FillEllipse({{0, 0}, {float(d), float(d)}}, c);
  return {{d, d}, 0};
}

tk::Dimensions hairlineCol(tk::Color c, tk::Context& ctx) {
  const int w = ctx.constraints.max.x, h = ctx.Dp(1);
  if (w > 0 && h > 0) ctx.ops->FillRRect({{0, 0}, {float(w), float(h)}}, {}, c);
  return {{w, h}, 0};
}

tk::Dimensions crossGlyph(tk::Color c, float sizeDp, tk::Context& ctx) {
  const float s = float(ctx.Dp(sizeDp));
  tk::Path p;
  p.MoveTo({0, 0}).LineTo({s, s}).MoveTo({s, 0}).LineTo({0, s});
  ctx.ops->StrokePath(p, float(ctx.Dp(1.7f)), c);
  const int side = int(s + 0.5f);
  return {{side, side}, 0};
}

tk::Dimensions whiteCheck(tk::Context& ctx) {
  const float w = float(ctx.Dp(10)), h = float(ctx.Dp(8));
  tk::Path p;
  // The points are fractions of the box, so the mark scales with it; at 10 x 8 px the corner lies
  // at (3.8, 7.04).
  p.MoveTo({0.08f * w, 0.52f * h}).LineTo({0.38f * w, 0.88f * h}).LineTo({0.92f * w, 0.12f * h});
  ctx.ops->StrokePath(p, float(ctx.Dp(1.7f)), tk::Rgb(0xFFFFFF));
  return {{int(w + 0.5f), int(h + 0.5f)}, 0};
}

}  // namespace quorvex::ui
