// The selection screen: the title with "Check again" while an application is missing, the
// card of agent rows, the message line and the action row (terms, Cancel, Install MCP).
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/license.h"
#include "internal/ui/rows.h"
#include "internal/ui/screens.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

// Taller than any card: rows are laid out at their own height and cut by the card's clip.
constexpr int kUnbounded = 1 << 24;

struct selectState {
  std::string warn, hint;
  bool missing = false, selected = false, licenseOpen = false;
};

selectState copyState(Host& h) {
  std::lock_guard lock(h.mu);
  return {h.warn, h.hint, h.hasMissing(), !h.selectedIDs().empty(), h.licenseOpen};
}

}  // namespace

tk::Dimensions editorsCard(const Theme& th, Host& h, tk::Context& ctx) {
  std::vector<std::shared_ptr<row>> rows;
  {
    std::lock_guard lock(h.mu);
    rows = h.rows;
  }
  const int w = std::max(ctx.constraints.max.x, 0);
  if (rows.empty()) return {{w, 0}, 0};
  const int offered = std::max(ctx.constraints.max.y, 0);
  const int radius = ctx.Dp(14);

  std::vector<tk::FlexChild> entries;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) entries.push_back(tk::Rigid([](tk::Context& c) { return hairlineCol(divider, c); }));
    row& r = *rows[i];
    entries.push_back(tk::Rigid([&th, &h, &r](tk::Context& c) { return editorRow(th, h, r, c); }));
  }
  tk::Context cc = ctx;
  cc.constraints = {{w, 0}, {w, kUnbounded}};
  const tk::Recorded stack = tk::Measure(
      cc, cc.constraints, [&](tk::Context& c) { return tk::Column().Layout(c, entries); });
  const tk::Point size{w, std::min(stack.dims.size.y, offered)};
  {
    // Clipped to the card's own box, so the last row's fill keeps inside the rounded outline
    // when the card is shorter than the space it is offered.
    tk::ScopedClip clip(*ctx.ops, tk::ToF({{0, 0}, size}), tk::Radii::All(float(radius)));
    ctx.ops->Replay(stack.macro, {0, 0});
  }
  tk::StrokeInside(*ctx.ops, size, float(radius), float(ctx.Dp(1)), border);
  return {size, 0};
}

tk::Dimensions screenSelect(const Theme& th, Host& h, tk::Context& ctx) {
  const selectState s = copyState(h);
  // While the licence dialog is open nothing here takes input, keyboard included.
  tk::Context sc = s.licenseOpen ? ctx.Disabled() : ctx;
  const bool canInstall = s.selected && h.terms.value;

  auto titleRow = [&](tk::Context& c) {
    tk::Label title = lbl(th, 18, 700, ink, "Install the local MCP into");
    title.maxLines = 1;
    std::vector<tk::FlexChild> parts{tk::Flexed(1, title)};
    if (s.missing) {
      parts.push_back(tk::Rigid([&](tk::Context& b) {
        return hugBtn(th, &h.rescan, btnReload, true, "Check again", b);
      }));
    }
    return tk::Row(tk::Alignment::kMiddle).Layout(c, parts);
  };
  auto message = [&](tk::Context& c) -> tk::Dimensions {
    const bool warned = !s.warn.empty();
    if (!warned && s.hint.empty()) return {{0, 0}, 0};
    tk::Label l = lbl(th, 13, 500, warned ? dangerText : inkMuted, warned ? s.warn : s.hint);
    l.maxLines = 2;
    return tk::Inset{10, 0, 0, 0}.Layout(c, l);
  };
  auto actions = [&](tk::Context& c) {
    return tk::Inset{18, 0, 0, 0}.Layout(c, [&](tk::Context& in) {
      return tk::Row(tk::Alignment::kMiddle)
          .Layout(in, {
                          tk::Flexed(1, [&](tk::Context& t) { return termsRow(th, h, t); }),
                          tk::Rigid([&](tk::Context& b) {
                            return hugBtn(th, &h.cancel, btnOutline, true, "Cancel", b);
                          }),
                          tk::Rigid(tk::GapW(12)),
                          tk::Rigid([&](tk::Context& b) {
                            return hugBtn(th, &h.install, btnPrimary, canInstall, "Install MCP", b);
                          }),
                      });
    });
  };
  tk::Column().Layout(sc, {
                              tk::Rigid(titleRow),
                              tk::Rigid(tk::GapH(12)),
                              tk::Flexed(1, [&](tk::Context& c) { return editorsCard(th, h, c); }),
                              tk::Rigid(message),
                              tk::Rigid(actions),
                          });
  return {ctx.constraints.Constrain(ctx.constraints.max), 0};
}

}  // namespace quorvex::ui
