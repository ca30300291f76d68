#include "internal/toolkit/widgets.h"

#include <algorithm>
#include <chrono>
#include <numbers>

namespace quorvex::toolkit {

void Fill(Context& ctx, Color c) {
  if (ctx.ops) ctx.ops->Paint(c);
}

void FillRect(Ops& ops, Rect r, Color c) {
  ops.FillRRect(ToF(r), Radii{}, c);
}

void StrokeInside(Ops& ops, Point size, float radius_px, float width_px, Color c) {
  if (width_px <= 0 || size.x <= 0 || size.y <= 0) return;
  const float h = width_px / 2;
  // Centre the stroke half a width inside, so its outer edge is the outline itself.
  RectF r{{h, h}, {size.x - h, size.y - h}};
  ops.StrokeRRect(r, Radii::All(std::max(0.0f, radius_px - h)), width_px, c);
}

Dimensions Border::Layout(Context& ctx, const Widget& content) const {
  Dimensions d = content(ctx);
  StrokeInside(*ctx.ops, d.size, static_cast<float>(ctx.Dp(radiusDp)),
               static_cast<float>(ctx.Dp(widthDp)), color);
  return d;
}

Dimensions Spinner::Layout(Context& ctx) const {
  int diam = std::max(ctx.constraints.min.x, ctx.constraints.min.y);
  if (diam == 0) diam = ctx.Dp(24);
  const Point sz = ctx.constraints.Constrain({diam, diam});
  const float radius = sz.x / 2.0f;
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(ctx.now.time_since_epoch()).count();
  const float turn = static_cast<float>(ns % 1'000'000'000) / 1e9f;
  constexpr float kPi = std::numbers::pi_v<float>;
  constexpr float kThickness = 0.25f;
  const float start = turn * 2 * kPi;
  Path p;
  p.Arc({radius, radius}, radius * (1 - kThickness / 2), start, 1.5f * kPi);
  ctx.ops->StrokePath(p, radius * kThickness, color);
  // 25 frames a second look smooth for one turn a second and keep a full-window redraw
  // well under a tenth of a core.
  ctx.InvalidateAfter(milliseconds(40));
  return {sz, 0};
}

void BlockPointer(Context& ctx, Point size) {
  if (ctx.InputEnabled()) ctx.ops->Area({{0, 0}, size}, nullptr, AreaKind::kBlock);
}

}  // namespace quorvex::toolkit
