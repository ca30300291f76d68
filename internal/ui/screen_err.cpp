/*
 * Draws the error screen: an alert panel that takes the free height, a failed server check if
 * there is one, and a bottom row with the detail links and Close. The texts from Host are copied
 * under h.mu before layout starts. The links are a separate function because the Node.js failure
 * screen shows them too, sometimes stacked.
 */
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/screen_parts.h"
#include "internal/ui/screens.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Dimensions detailLinks(const Theme& th, Host& h, const std::string& details, tk::Context& ctx,
                           bool stacked) {
  // logFile is set before the window opens and never changes: no lock needed.
  std::vector<tk::FlexChild> kids;
  if (!details.empty()) {
    kids.push_back(tk::Rigid(
        [&](tk::Context& c) { return copyBtn(th, h.copyDetails, h.copied == details, c); }));
  }
  if (!h.logFile.empty()) {
    // The gap is needed only between two links side by side; without a copy link the log link
    // starts at the left edge.
    if (!kids.empty() && !stacked) kids.push_back(tk::Rigid(tk::GapW(16)));
    kids.push_back(tk::Rigid([&](tk::Context& c) { return logBtn(th, h.openLog, c); }));
  }
  if (kids.empty()) return {};
  if (stacked) return tk::Column(tk::Alignment::kStart).Layout(ctx, kids);
  return tk::Row(tk::Alignment::kMiddle).Layout(ctx, kids);
}

tk::Dimensions screenErr(const Theme& th, Host& h, const std::string& err, tk::Context& ctx) {
  std::string check, details;
  {
    std::lock_guard lock(h.mu);
    // Only a failure: with every application failed, a server that answered says little.
    if (!h.checkOK) check = h.check;
    details = h.details();
  }
  // Passing false is right for each text that can get here, since check stays empty when the
  // server answered and the label is then not laid out.
  tk::Label checkText = serverCheckLine(th, false, check);
  tk::Label text = lbl(th, 14, 500, dangerText, err);
  text.maxLines = 8;
  auto panel = [&](tk::Context& c) {
    return tk::Node(c, tk::Describing(tk::Role::kAlert), [&](tk::Context& a) {
      return tk::Background(
          a, [](tk::Context& cc) { return roundFill(dangerBg, 14, cc); },
          [&](tk::Context& cc) { return tk::Inset::All(16).Layout(cc, text); });
    });
  };
  auto links = [&](tk::Context& c) { return detailLinks(th, h, details, c); };
  auto actions = [&](tk::Context& c) {
    return tk::Inset{18, 0, 0, 0}.Layout(c, [&](tk::Context& cc) {
      return actionsRow(
          links, [&](tk::Context& b) { return hugBtn(th, &h.close, btnOutline, true, "Close", b); },
          cc);
    });
  };
  // Leaving the row out, rather than laying out an empty label, also drops its 12 dp top inset.
  if (check.empty()) return tk::Column().Layout(ctx, {tk::Flexed(1, panel), tk::Rigid(actions)});
  auto checkRow = [&](tk::Context& c) {
    return tk::Node(c, tk::Describing(tk::Role::kAlert), [&](tk::Context& a) {
      return tk::Inset{12, 0, 0, 0}.Layout(a, checkText);
    });
  };
  return tk::Column().Layout(ctx, {tk::Flexed(1, panel), tk::Rigid(checkRow), tk::Rigid(actions)});
}

}  // namespace quorvex::ui
