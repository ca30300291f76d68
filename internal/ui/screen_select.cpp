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
#include "internal/ui/scroll.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

struct selectState {
  std::string warn, hint;
  bool missing = false, selected = false, licenseOpen = false, linked = false;
};

selectState copyState(Host& h) {
  std::lock_guard lock(h.mu);
  return {
      h.warn,       h.hint, h.hasMissing(), !h.selectedIDs().empty(), h.licenseOpen || h.removeOpen,
      h.hasLinked()};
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
  const int radius = ctx.Dp(14);

  std::vector<tk::Widget> entries;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) entries.push_back([](tk::Context& c) { return hairlineCol(divider, c); });
    row& r = *rows[i];
    entries.push_back([&th, &h, &r](tk::Context& c) { return editorRow(th, h, r, c); });
  }
  // The rows scroll inside the card when they need more height than it is offered, so every
  // row and its download button can be reached.
  tk::Context cc = ctx;
  cc.constraints = {{w, 0}, {w, std::max(ctx.constraints.max.y, 0)}};
  const tk::Recorded list = tk::Measure(cc, cc.constraints, [&](tk::Context& c) {
    return scrollColumn(h.selectList, entries, 4, c);
  });
  const tk::Point size{w, list.dims.size.y};
  {
    // Clipped to the card's own box, so the rows' fills keep inside the rounded outline.
    tk::ScopedClip clip(*ctx.ops, tk::ToF({{0, 0}, size}), tk::Radii::All(float(radius)));
    ctx.ops->Replay(list.macro, {0, 0});
  }
  tk::StrokeInside(*ctx.ops, size, float(radius), float(ctx.Dp(1)), border);
  return {size, 0};
}

tk::Dimensions screenSelect(const Theme& th, Host& h, tk::Context& ctx) {
  const selectState s = copyState(h);
  // While a dialog is open nothing here takes input, keyboard included.
  tk::Context sc = s.licenseOpen ? ctx.Disabled() : ctx;
  const bool canInstall = s.selected && h.terms.value;

  auto titleRow = [&](tk::Context& c) {
    tk::Label title = lbl(th, 18, 700, ink, "Install the local MCP into");
    title.maxLines = 1;
    std::vector<tk::FlexChild> parts{tk::Flexed(
        1, [&](tk::Context& t) { return tk::Node(t, tk::Describing(tk::Role::kHeading), title); })};
    // Offered while some app holds Quorvex: the dialog to take it out again.
    if (s.linked) {
      parts.push_back(tk::Rigid([&](tk::Context& b) {
        return hugBtn(th, &h.removeLink, btnOutline, true, "Remove Quorvex", b);
      }));
    }
    if (s.missing) {
      if (s.linked) parts.push_back(tk::Rigid(tk::GapW(10)));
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
    // A warning is spoken as it appears; a hint when the reader gets to it.
    return tk::Node(c, tk::Describing(warned ? tk::Role::kAlert : tk::Role::kStatus),
                    [&](tk::Context& n) {
                      return tk::Inset{10, 0, 0, 0}.Layout(n, l);
                    });
  };
  auto buttons = [&](tk::Context& c) {
    return tk::Row(tk::Alignment::kMiddle)
        .Layout(c, {
                       tk::Rigid([&](tk::Context& b) {
                         return hugBtn(th, &h.cancel, btnOutline, true, "Cancel", b);
                       }),
                       tk::Rigid(tk::GapW(12)),
                       tk::Rigid([&](tk::Context& b) {
                         return hugBtn(th, &h.install, btnPrimary, canInstall, "Install MCP", b);
                       }),
                   });
  };
  auto terms = [&](tk::Context& t) { return termsRow(th, h, t); };
  auto actions = [&](tk::Context& c) {
    // The terms sentence stays whole: where it does not fit beside the buttons with a gap
    // between them, it takes a line of its own above them.
    // Measured without the widget states, whose clicks only the real layout may take.
    tk::Context probe = c.Disabled();
    probe.constraints = tk::Constraints::Loose(c.constraints.max);
    const int buttonsWidth =
        tk::Measure(probe, [&](tk::Context& b) {
          return tk::Row().Layout(b, {tk::Rigid([&](tk::Context& x) {
                                        return hugBtn(th, nullptr, btnOutline, true, "Cancel", x);
                                      }),
                                      tk::Rigid(tk::GapW(12)), tk::Rigid([&](tk::Context& x) {
                                        return hugBtn(th, nullptr, btnPrimary, true, "Install MCP",
                                                      x);
                                      })});
        }).dims.size.x;
    const int need = termsRowWidth(th, probe) + c.Dp(12) + buttonsWidth;
    return tk::Inset{18, 0, 0, 0}.Layout(c, [&](tk::Context& in) {
      if (need <= in.constraints.max.x) {
        return tk::Row(tk::Alignment::kMiddle)
            .Layout(in, {tk::Flexed(1, terms), tk::Rigid(buttons)});
      }
      return tk::Column(tk::Alignment::kEnd)
          .Layout(in,
                  {tk::Rigid([&](tk::Context& t) {
                     tk::Context full = t;
                     full.constraints.min.x = full.constraints.max.x;
                     return tk::Row(tk::Alignment::kMiddle).Layout(full, {tk::Flexed(1, terms)});
                   }),
                   tk::Rigid(tk::GapH(12)), tk::Rigid([&](tk::Context& b) {
                     // Free width before the buttons: they keep to the right edge.
                     tk::Context full = b;
                     full.constraints.min.x = full.constraints.max.x;
                     return tk::Row(tk::Alignment::kMiddle, tk::Spacing::kStart)
                         .Layout(full, {tk::Rigid(buttons)});
                   })});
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
