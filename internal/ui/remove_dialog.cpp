// The removal dialog: a panel centred over the dimmed window, as the licence's is.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/chips.h"
#include "internal/ui/dialog.h"
#include "internal/ui/images.h"
#include "internal/ui/screens.h"
#include "internal/ui/scroll.h"
#include "internal/ui/shapes.h"
#include "internal/ui/window.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

constexpr float kPanelWidthDp = 480;

struct dialogState {
  std::vector<std::shared_ptr<removeRow>> rows;
  bool removing = false, anyDone = false, canRemove = false;
};

dialogState copyDialog(Host& h) {
  std::lock_guard lock(h.mu);
  dialogState d{h.removeRows, h.removing, false, false};
  for (const auto& r : h.removeRows) d.anyDone = d.anyDone || r->done;
  d.canRemove = !h.removing && !h.removeIDs().empty();
  return d;
}

tk::Label oneLine(const Theme& th, float sp, int weight, Color c, std::string text) {
  tk::Label l = lbl(th, sp, weight, c, std::move(text));
  l.maxLines = 1;
  return l;
}

// One app: its box (a check box while it can still be chosen), icon and name, and what its
// removal came to.
tk::Dimensions appLine(const Theme& th, Host& h, removeRow& r, bool removing, tk::Context& ctx) {
  // The outcome and the box are the workflow's too: read and laid out under the lock, as the
  // selection rows are.
  std::lock_guard lock(h.mu);
  std::string outcome = r.outcome;
  if (outcome.empty() && removing && r.check.value) outcome = "Removing\u2026";
  const Color outColor = r.failed ? dangerText : r.done ? success : inkMuted;
  auto content = [&](tk::Context& c) {
    return tk::Inset{8, 8, 0, 0}.Layout(c, [&](tk::Context& in) {
      std::vector<tk::FlexChild> parts{
          tk::Rigid([&](tk::Context& b) { return checkbox(r.check.value, b); }),
          tk::Rigid(tk::GapW(10)),
          tk::Rigid([&](tk::Context& i) { return agentIcon(th, r.ID, 20, i); }),
          tk::Rigid(tk::GapW(8)),
          tk::Flexed(1, oneLine(th, 14, 600, ink, r.Name)),
      };
      // Outlives the row's layout below, which its widget refers to.
      tk::Label out = lbl(th, 12.5f, 600, outColor, outcome);
      out.maxLines = 2;
      out.align = tk::TextAlign::kEnd;
      if (!outcome.empty()) {
        parts.push_back(tk::Rigid(tk::GapW(10)));
        parts.push_back(tk::Flexed(1, [&](tk::Context& o) {
          return tk::Node(o, tk::Describing(r.failed ? tk::Role::kAlert : tk::Role::kStatus), out);
        }));
      }
      return tk::Row(tk::Alignment::kMiddle).Layout(in, parts);
    });
  };
  // Chosen apps are fixed once the removal started.
  tk::Context cc = removing || r.done ? ctx.Disabled() : ctx;
  // The line spans the list, whose clip would cut a ring drawn outside it.
  r.check.click.ringGap = {-2, -2, -2, -2};
  return r.check.Layout(cc, [&](tk::Context& c) {
    pointerHand(c);
    tk::Describe(c, tk::Describing(tk::Role::kCheckBox, r.Name, outcome));
    return content(c);
  });
}

// The body's scroll bar runs in its 18 dp right margin, clear of the text and the outcomes.
constexpr float kDialogBarDp = -9;

tk::Dimensions dialogBody(const Theme& th, Host& h, const dialogState& d, tk::List& list,
                          tk::Context& ctx) {
  std::vector<tk::Widget> entries;
  entries.push_back([&th](tk::Context& c) {
    return lbl(th, 13, 400, inkMuted,
               "Quorvex is taken out of each app ticked below: its entry in the app's files "
               "(every file is backed up first) and its plug-in. Node.js, Git and the apps' "
               "own tools stay.")
        .Layout(c);
  });
  entries.push_back(tk::GapH(8));
  for (const auto& r : d.rows) {
    entries.push_back(
        [&th, &h, &d, r](tk::Context& c) { return appLine(th, h, *r, d.removing, c); });
  }
  return tk::Inset{14, 12, 18, 18}.Layout(
      ctx, [&](tk::Context& c) { return scrollColumn(list, entries, kDialogBarDp, c); });
}

tk::Dimensions dialogPanel(const Theme& th, Host& h, tk::Context& ctx) {
  const dialogState d = copyDialog(h);
  const int maxW = std::max(ctx.constraints.max.x - ctx.Dp(40), ctx.Dp(320));
  const int maxH = std::max(ctx.constraints.max.y - ctx.Dp(40), ctx.Dp(300));
  const int width = std::min(ctx.Dp(kPanelWidthDp), maxW);
  h.removeCancel.cancel = true;  // Escape, as for the licence's "Close"
  auto header = [&](tk::Context& c) {
    return dialogHeader(
        [&](tk::Context& t) {
          return tk::Node(t, tk::Describing(tk::Role::kHeading),
                          oneLine(th, 17, 700, ink, "Remove Quorvex"));
        },
        c);
  };
  auto footer = [&](tk::Context& c) {
    const std::string cancel = d.anyDone && !d.removing ? "Close" : "Cancel";
    return dialogFooter(
        {
            tk::Rigid([&](tk::Context& b) {
              return hugBtn(th, &h.removeCancel, btnOutline, !d.removing, cancel, b);
            }),
            tk::Rigid(tk::GapW(12)),
            tk::Rigid([&](tk::Context& b) {
              return hugBtn(th, &h.removeConfirm, btnPrimary, d.canRemove, "Remove", b);
            }),
        },
        c);
  };
  auto body = [&](tk::Context& c) { return dialogBody(th, h, d, h.removeList, c); };
  // As tall as its content, up to the window's height; beyond that the list scrolls. The
  // measure lays out a copy of the list, whose scroll position it would otherwise reset.
  tk::Context probe = ctx.Disabled();
  probe.constraints = {{width, 0}, {width, 1 << 24}};
  tk::List scratch = h.removeList;
  const int natural =
      tk::Measure(probe, [&](tk::Context& c) {
        return tk::Column().Layout(c, {tk::Rigid(header), tk::Rigid([&](tk::Context& b) {
                                         return dialogBody(th, h, d, scratch, b);
                                       }),
                                       tk::Rigid(footer)});
      }).dims.size.y;
  const tk::Point size{width, std::min(natural, maxH)};
  return dialogCard(size, header, body, footer, ctx);
}

}  // namespace

namespace {
// Above every screen's (window.cpp numbers them from 1 by phase), beside the licence's 1000.
constexpr uint64_t kRemoveFocusScope = 1001;
}  // namespace

tk::Dimensions removeOverlay(const Theme& th, Host& h, tk::Context& ctx) {
  // Modal as the licence's: it takes the focus when it opens and gives it back to "Remove
  // Quorvex" when it closes, so a keyboard or screen-reader user is never left behind it.
  return dialogOverlay(
      h.removeScrim, tk::Describing(tk::Role::kDialog, "Remove Quorvex"), kRemoveFocusScope,
      [&](tk::Context& d) { return dialogPanel(th, h, d); }, ctx);
}

}  // namespace quorvex::ui
