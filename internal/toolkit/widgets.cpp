/*
 * Turns dp sizes and the current Context into drawing, input and semantics ops. A size is known
 * only once content is laid out, so the wrappers run the content first and then add the outline or
 * the node's bounds. Fill, Node and Describe accept a Context without ops; the other drawing
 * helpers need one.
 */
#include "internal/toolkit/widgets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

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
  // With size 100 by 40, width 2 and radius 8, the path runs from (1, 1) to (99, 39) with radius
  // 7, which puts the outer edge back at radius 8.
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
  // Reduced to one second in integers first, as a float cannot hold a full nanosecond count
  // closely enough. 250 ms into a second gives turn 0.25, a quarter circle.
  const float turn = static_cast<float>(ns % 1'000'000'000) / 1e9f;
  constexpr float kPi = std::numbers::pi_v<float>;
  constexpr float kThickness = 0.25f;
  const float start = turn * 2 * kPi;
  Path p;
  // At radius 12 the stroke is 3 wide on a path of radius 10.5, so it ends exactly at 12.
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

namespace quorvex::toolkit {

void DrawFocusRing(Context& ctx, Rect area, float top, float bottom, float left, float right) {
  const float w = static_cast<float>(std::max(1, ctx.Dp(2)));
  // The stroke is centred on its path: half a width beyond the gap (or short of it, inside).
  auto beyond = [&](float gapDp) {
    const float gap = static_cast<float>(ctx.Dp(std::abs(gapDp)));
    // With w 2, a gap of 3 pixels gives 4, a band from 3 to 5 outside the edge; -3 gives -4, the
    // same band inside.
    return gapDp < 0 ? -(gap + w / 2) : gap + w / 2;
  };
  const float t = beyond(top), b = beyond(bottom), l = beyond(left), rt = beyond(right);
  const RectF r{{area.min.x - l, area.min.y - t}, {area.max.x + rt, area.max.y + b}};
  if (r.Dx() <= w || r.Dy() <= w) return;
  const float corner = std::min(ctx.DpF(8), area.Dy() / 2.0f);
  const float out = std::min(std::min(t, b), std::min(l, rt));
  ctx.ops->StrokeRRect(r, Radii::All(std::max(0.0f, corner + out)), w, kFocusRing);
}

Semantics Describing(Role role, std::string name, std::string description) {
  Semantics s;
  s.fields = Semantics::kRole;
  s.role = role;
  // The strings are tested before the moves below, which leave their contents unspecified.
  if (!name.empty()) s.fields |= Semantics::kName;
  if (!description.empty()) s.fields |= Semantics::kDescription;
  s.name = std::move(name);
  s.description = std::move(description);
  return s;
}

Dimensions Node(Context& ctx, const Semantics& s, const Widget& w) {
  if (!ctx.ops || !ctx.ops->semantics()) return w(ctx);
  // Pushed before w runs, so that nodes it adds nest in this one; the bounds follow once the size
  // is known.
  const uint32_t at = ctx.ops->PushNode(s, nullptr, {});
  const Dimensions d = w(ctx);
  ctx.ops->SetNodeBounds(at, {{0, 0}, d.size});
  ctx.ops->PopNode();
  return d;
}

void Describe(Context& ctx, const Semantics& s) {
  if (ctx.ops) ctx.ops->Describe(s);
}

}  // namespace quorvex::toolkit
