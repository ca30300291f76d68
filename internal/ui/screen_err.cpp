#include "internal/ui/buttons.h"
#include "internal/ui/screens.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Dimensions screenErr(const Theme& th, Host& h, const std::string& err, tk::Context& ctx) {
  tk::Label text = lbl(th, 14, 500, dangerText, err);
  text.maxLines = 8;
  auto panel = [&](tk::Context& c) {
    return tk::Background(
        c, [](tk::Context& cc) { return roundFill(dangerBg, 14, cc); },
        [&](tk::Context& cc) { return tk::Inset::All(16).Layout(cc, text); });
  };
  auto actions = [&](tk::Context& c) {
    return tk::Inset{18, 0, 0, 0}.Layout(c, [&](tk::Context& cc) {
      return actionsRow(
          [](tk::Context&) { return tk::Dimensions{}; },
          [&](tk::Context& b) { return hugBtn(th, &h.close, btnOutline, true, "Close", b); }, cc);
    });
  };
  return tk::Column().Layout(ctx, {tk::Flexed(1, panel), tk::Rigid(actions)});
}

}  // namespace quorvex::ui
