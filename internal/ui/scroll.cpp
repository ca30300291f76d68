#include "internal/ui/scroll.h"

#include <algorithm>

#include "internal/toolkit/ops.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

// A fade from clear to the page colour over height h, darkest at the edge: bands of
// growing opacity, fine enough to read as a gradient.
void fade(tk::Ops& ops, int w, int y0, int h, bool towardsBottom) {
  constexpr int kBands = 12;
  constexpr float kEdgeAlpha = 210;
  for (int i = 0; i < kBands; ++i) {
    const float a = float(i) * h / kBands, b = float(i + 1) * h / kBands;
    const float t = (i + 1) / float(kBands);
    tk::Color c = pageBg;
    c.a = static_cast<uint8_t>(kEdgeAlpha * t * t);
    const float top = towardsBottom ? y0 + a : y0 + h - b;
    ops.FillRRect({{0, top}, {float(w), top + (b - a)}}, {}, c);
  }
}

// The heights of the fades at the top and the bottom of a view h pixels tall.
tk::List::Margins fades(const tk::Context& ctx, int h) {
  return {std::min(ctx.Dp(14), h / 4), std::min(ctx.Dp(22), h / 3)};
}

}  // namespace

tk::Dimensions scrollColumn(tk::List& list, const std::vector<tk::Widget>& elements, float barGapDp,
                            tk::Context& ctx) {
  const int w = std::max(ctx.constraints.max.x, 0);
  tk::Context c = ctx;
  c.constraints = {{w, 0}, {w, std::max(ctx.constraints.max.y, 0)}};
  list.axis = tk::Axis::kVertical;
  // Overflowing, the view takes all the height offered: a control focused by Tab stops
  // short of the fades drawn over its edges.
  list.revealMargins = fades(ctx, c.constraints.max.y);
  const tk::Dimensions d =
      list.Layout(c, int(elements.size()), [&](tk::Context& e, int i) { return elements[i](e); });
  const tk::List::Extent ext = list.extent;
  if (ext.total <= ext.view || ext.view <= 0) return d;

  const int view = ext.view;
  const tk::List::Margins f = fades(ctx, view);
  if (ext.scroll > 0) fade(*ctx.ops, w, 0, f.before, false);
  if (!list.position.atEnd) fade(*ctx.ops, w, view - f.after, f.after, true);
  // The bar: its thumb's share of the track is the share of the elements shown.
  const int bw = ctx.Dp(4), pad = ctx.Dp(4);
  const int track = view - 2 * pad;
  if (track <= 0) return d;
  const int thumb = std::clamp(track * view / ext.total, std::min(ctx.Dp(24), track), track);
  const int room = ext.total - view;
  const int top = pad + (room > 0 ? (track - thumb) * std::min(ext.scroll, room) / room : 0);
  const float x = float(w - ctx.Dp(barGapDp) - bw);
  tk::Color bar = inkFaint;
  bar.a = 150;
  ctx.ops->FillRRect({{x, float(top)}, {x + bw, float(top + thumb)}}, tk::Radii::All(bw / 2.0f),
                     bar);
  return d;
}

}  // namespace quorvex::ui
