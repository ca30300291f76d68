#include "internal/ui/license.h"

#include <algorithm>
#include <string>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/chips.h"
#include "internal/ui/dialog.h"
#include "internal/ui/screens.h"
#include "internal/ui/shapes.h"
#include "internal/ui/window.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

constexpr float kPanelWidthDp = 560;

tk::Label oneLine(const Theme& th, float sp, int weight, Color c, std::string text) {
  tk::Label l = lbl(th, sp, weight, c, std::move(text));
  l.maxLines = 1;
  return l;
}

}  // namespace

std::string formatMetaLine(std::string_view version, std::string_view date, int sections) {
  return "v" + std::string(version) + " \u00B7 " + std::string(date) + " \u00B7 " +
         std::to_string(sections) + (sections == 1 ? " section" : " sections");
}

std::string licenseMetaLine() {
  return formatMetaLine(kLicenseVersion, kLicenseDate, int(licenseSections().size()));
}

tk::Dimensions accentLink(const Theme& th, std::string_view text, tk::Context& ctx) {
  const tk::Label l = oneLine(th, 13.5f, 700, accent, std::string(text));
  const tk::Dimensions d = l.Layout(ctx);
  const int top = d.size.y - ctx.Dp(2);
  tk::FillRect(*ctx.ops, {{0, top}, {d.size.x, top + ctx.Dp(1)}}, accent);
  return d;
}

tk::Dimensions termsRow(const Theme& th, Host& h, tk::Context& ctx) {
  h.licenseLink.ringGap.left = 0;  // the sentence it ends runs up to it
  return tk::Row(tk::Alignment::kMiddle)
      .Layout(ctx, {
                       tk::Rigid([&](tk::Context& c) {
                         return h.terms.Layout(c, [&](tk::Context& b) {
                           pointerHand(b);
                           // The box draws no words: the sentence beside it is its name.
                           tk::Describe(b, tk::Describing(tk::Role::kCheckBox,
                                                          "I accept the terms of the License "
                                                          "Agreement"));
                           return checkbox(h.terms.value, b);
                         });
                       }),
                       tk::Rigid(tk::GapW(10)),
                       tk::Rigid(oneLine(th, 13.5f, 700, inkBody, "I accept the terms of the ")),
                       tk::Rigid([&](tk::Context& c) {
                         return h.licenseLink.Layout(c, [&](tk::Context& l) {
                           pointerHand(l);
                           tk::Describe(l, tk::Describing(tk::Role::kLink));
                           return accentLink(th, "License Agreement", l);
                         });
                       }),
                   });
}

int termsRowWidth(const Theme& th, const tk::Context& ctx) {
  tk::Context probe = ctx;
  probe.ops = nullptr;
  probe.constraints = tk::Constraints::Loose({1 << 24, 1 << 24});
  return ctx.Dp(20) + ctx.Dp(10) +
         oneLine(th, 13.5f, 700, inkBody, "I accept the terms of the ").Layout(probe).size.x +
         oneLine(th, 13.5f, 700, accent, "License Agreement").Layout(probe).size.x;
}

int licensePanelHeight(int heightPx, const tk::Context& ctx) {
  const int hgt = std::min(heightPx - ctx.Dp(40), ctx.Dp(632));
  return std::max(hgt, ctx.Dp(360));
}

namespace {
// Above every screen's (window.cpp numbers them from 1 by phase).
constexpr uint64_t kLicenseFocusScope = 1000;
}  // namespace

tk::Dimensions licenseOverlay(const Theme& th, Host& h, tk::Context& ctx) {
  h.licenseClose.cancel = true;  // Escape closes the dialog as its "Close" does
  return dialogOverlay(
      h.licenseScrim, tk::Describing(tk::Role::kDialog, "License Agreement", licenseMetaLine()),
      kLicenseFocusScope, [&](tk::Context& d) { return licenseModal(th, h, d); }, ctx);
}

tk::Dimensions licenseModal(const Theme& th, Host& h, tk::Context& ctx) {
  const tk::Point size{ctx.Dp(kPanelWidthDp), licensePanelHeight(ctx.constraints.max.y, ctx)};
  return dialogCard(
      size, [&](tk::Context& c) { return licenseHeader(th, h, c); },
      [&](tk::Context& c) { return licenseBody(th, h, c); },
      [&](tk::Context& c) { return licenseFooter(th, h, c); }, ctx);
}

tk::Dimensions licenseCloseHit(tk::Context& ctx) {
  const int s = ctx.Dp(30);
  tk::Context c = ctx;
  c.constraints = tk::Constraints::Exact({s, s});
  tk::Center(c, [](tk::Context& g) { return crossGlyph(inkFaint, 11, g); });
  return {{s, s}, 0};
}

tk::Dimensions licenseHeader(const Theme& th, Host& h, tk::Context& ctx) {
  auto titles = [&](tk::Context& c) {
    return tk::Column().Layout(
        c, {
               tk::Rigid([&](tk::Context& t) {
                 return tk::Node(t, tk::Describing(tk::Role::kHeading),
                                 oneLine(th, 17, 700, ink, "License Agreement"));
               }),
               tk::Rigid(tk::GapH(2)),
               tk::Rigid(oneLine(th, 12.5f, 400, inkFaint, licenseMetaLine())),
           });
  };
  auto cross = [&](tk::Context& c) {
    return h.licenseX.Layout(c, [](tk::Context& x) {
      // Its own name: beside the footer's "Close", two buttons of one name sound like one.
      tk::Describe(x, tk::Describing(tk::Role::kButton, "Close dialog"));
      return licenseCloseHit(x);
    });
  };
  return dialogHeader(
      [&](tk::Context& c) {
        return tk::Row(tk::Alignment::kMiddle).Layout(c, {tk::Flexed(1, titles), tk::Rigid(cross)});
      },
      ctx);
}

tk::Dimensions licenseBody(const Theme& th, Host& h, tk::Context& ctx) {
  const auto sections = licenseSections();
  const int n = int(sections.size());
  if (h.licenseItems.size() != sections.size()) h.licenseItems.resize(sections.size());
  auto element = [&](tk::Context& c, int i) {
    const licenseSection& s = sections[size_t(i)];
    const float below = i == n - 1 ? 0 : 14;
    // While a screen reader listens each section is a stop for the keyboard that the pointer
    // passes through (the list still scrolls by drag and wheel); its focus is the list
    // element's, read in full. The text runs to the list's clipped edges: no ring.
    tk::Clickable& stop = h.licenseItems[size_t(i)];
    stop.pointer = false;
    stop.ring = false;
    stop.role = tk::Role::kNone;
    stop.keyboard = c.ops->semantics();
    return stop.Layout(c, [&](tk::Context& sc) {
      return tk::Inset{0, below, 0, 6}.Layout(sc, [&](tk::Context& in) {
        return tk::Column().Layout(in, {
                                           tk::Rigid(lbl(th, 13, 700, ink, s.Title)),
                                           tk::Rigid(tk::GapH(6)),
                                           tk::Rigid(lbl(th, 13, 400, inkMuted, s.Body)),
                                       });
      });
    });
  };
  return tk::Inset{16, 20, 18, 12}.Layout(
      ctx, [&](tk::Context& c) { return h.licenseList.Layout(c, n, element); });
}

tk::Dimensions licenseFooter(const Theme& th, Host& h, tk::Context& ctx) {
  return dialogFooter({tk::Rigid([&](tk::Context& b) {
                        return hugBtn(th, &h.licenseClose, btnOutline, true, "Close", b);
                      })},
                      ctx);
}

}  // namespace quorvex::ui
