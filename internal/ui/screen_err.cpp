#include "internal/ui/screens.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Dimensions screenErr(const Theme& th, Host&, const std::string& err, tk::Context& ctx) {
  tk::Label text = lbl(th, 14, 500, dangerText, err);
  text.maxLines = 8;
  return tk::Column().Layout(
      ctx,
      {
          tk::Flexed(1,
                     [&](tk::Context& c) {
                       return tk::Background(
                           c, [](tk::Context& cc) { return roundFill(dangerBg, 14, cc); },
                           [&](tk::Context& cc) { return tk::Inset::All(16).Layout(cc, text); });
                     }),
      });
}

}  // namespace quorvex::ui
