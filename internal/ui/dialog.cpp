#include "internal/ui/dialog.h"

#include <algorithm>

#include "internal/toolkit/ops.h"
#include "internal/ui/shapes.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

constexpr float kCardRadiusDp = 16;

}  // namespace

tk::Dimensions dialogOverlay(tk::Clickable& backdrop, const tk::Semantics& about,
                             uint64_t focusScope, const tk::Widget& panel, tk::Context& ctx) {
  const tk::Point size{std::max(ctx.constraints.max.x, 0), std::max(ctx.constraints.max.y, 0)};
  tk::Context sc = ctx;
  sc.constraints = tk::Constraints::Exact(size);
  backdrop.keyboard = false;
  backdrop.Layout(sc, [&](tk::Context& c) {
    tk::FillRect(*c.ops, {{0, 0}, size}, scrim);
    return tk::Dimensions{size, 0};
  });
  tk::Context pc = ctx;
  pc.constraints = tk::Constraints::Loose(size);
  const tk::Recorded card =
      tk::Measure(pc, [&](tk::Context& c) { return tk::Node(c, about, panel); });
  const tk::Point at{(size.x - card.dims.size.x) / 2, (size.y - card.dims.size.y) / 2};
  {
    tk::ScopedOffset off(*ctx.ops, at);
    tk::Context bc = ctx;
    bc.constraints = tk::Constraints::Exact(card.dims.size);
    tk::BlockPointer(bc, card.dims.size);
  }
  if (focusScope != 0) ctx.ops->BeginFocusScope(focusScope, true);
  ctx.ops->Replay(card.macro, at);
  if (focusScope != 0) ctx.ops->EndFocusScope();
  return {size, 0};
}

tk::Dimensions dialogCard(tk::Point size, const tk::Widget& header, const tk::Widget& body,
                          const tk::Widget& footer, tk::Context& ctx) {
  const float radius = float(ctx.Dp(kCardRadiusDp));
  const tk::RectF box = tk::ToF({{0, 0}, size});
  ctx.ops->FillRRect(box, tk::Radii::All(radius), surface);
  {
    tk::ScopedClip clip(*ctx.ops, box, tk::Radii::All(radius));
    tk::Context cc = ctx;
    cc.constraints = tk::Constraints::Exact(size);
    tk::Column().Layout(cc, {tk::Rigid(header), tk::Flexed(1, body), tk::Rigid(footer)});
  }
  tk::StrokeInside(*ctx.ops, size, radius, float(ctx.Dp(1)), border);
  return {size, 0};
}

tk::Dimensions dialogHeader(const tk::Widget& content, tk::Context& ctx) {
  return tk::Column().Layout(ctx,
                             {
                                 tk::Rigid([&](tk::Context& c) {
                                   return tk::Inset{16, 14, 18, 18}.Layout(c, content);
                                 }),
                                 tk::Rigid([](tk::Context& c) { return hairlineCol(divider, c); }),
                             });
}

tk::Dimensions dialogFooter(const std::vector<tk::FlexChild>& buttons, tk::Context& ctx) {
  return tk::Column().Layout(
      ctx, {
               tk::Rigid([](tk::Context& c) { return hairlineCol(divider, c); }),
               tk::Rigid([&](tk::Context& c) {
                 return tk::Inset{14, 14, 18, 18}.Layout(c, [&](tk::Context& in) {
                   return tk::Row(tk::Alignment::kMiddle, tk::Spacing::kStart).Layout(in, buttons);
                 });
               }),
           });
}

}  // namespace quorvex::ui
