/*
 * Draws a spinner beside a muted status text of at most two lines. The text comes in as an
 * argument, so the screen reads no shared state and takes no lock.
 */
#include "internal/toolkit/widgets.h"
#include "internal/ui/screens.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Dimensions screenBusy(const Theme& th, const std::string& status, tk::Context& ctx) {
  tk::Label text = lbl(th, 14, 400, inkMuted, status);
  text.maxLines = 2;
  // The row sits at the top of the body: only its height is its own.
  return tk::Align(ctx, tk::Direction::kN, [&](tk::Context& c) {
    return tk::Row(tk::Alignment::kMiddle)
        .Layout(c, {
                       tk::Rigid([](tk::Context& cc) {
                         return tk::Sized(cc, {cc.Dp(22), cc.Dp(22)}, tk::Spinner{accent});
                       }),
                       tk::Rigid(tk::GapW(12)),
                       tk::Flexed(1,
                                  [&](tk::Context& t) {
                                    // Only the text gets a status node, the role the other screens
                                    // also give their status lines.
                                    return tk::Node(t, tk::Describing(tk::Role::kStatus), text);
                                  }),
                   });
  });
}

}  // namespace quorvex::ui
