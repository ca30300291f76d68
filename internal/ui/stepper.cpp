/*
 * Lays out the wizard's steps as one row in which the three items keep their natural width and two
 * flexible links share what is left. Control runs from stepper through stepItem to stepMarker, and
 * stepItem alone turns the current step into done and active. Everything is worked out anew on
 * each call, so passing another number is all it takes to show another step.
 */
#include "internal/ui/stepper.h"

#include <algorithm>

#include "internal/toolkit/ops.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Dimensions stepConnector(tk::Context& ctx) {
  const int w = std::max(1, ctx.constraints.max.x);
  const int h = ctx.Dp(1.5f);
  ctx.ops->FillRRect({{0, 0}, {float(w), float(h)}}, {}, connector);
  return {{w, h}, 0};
}

tk::Dimensions stepMarker(const Theme& th, int n, bool done, bool active, tk::Context& ctx) {
  const int s = ctx.Dp(22);
  // Work on a copy, so the caller's constraints stay as they were; the exact size is needed
  // because roundFill takes its size from the minimum.
  tk::Context c = ctx;
  c.constraints = tk::Constraints::Exact({s, s});
  const tk::Color fill = done ? stepDone : active ? accent : stepPending;
  roundFill(fill, 999, c);
  if (done) {
    tk::Center(c, [](tk::Context& cc) { return whiteCheck(cc); });
  } else {
    tk::Label num = lbl(th, 11.5f, 700, active ? white : inkFaint, std::to_string(n));
    num.maxLines = 1;
    tk::Center(c, num);
  }
  return {{s, s}, 0};
}

tk::Dimensions stepItem(const Theme& th, int n, const std::string& label, int current,
                        tk::Context& ctx) {
  const bool done = n < current, active = n == current;
  const tk::Color color = done ? inkMuted : active ? ink : inkFaint;
  tk::Label text = lbl(th, 12.5f, active && !done ? 700 : 500, color, label);
  text.maxLines = 1;
  // Every step keeps the room of its bold label, so the markers stay where they are when the
  // active step moves on.
  tk::Label bold = text;
  bold.weight = 700;
  auto label_ = [&](tk::Context& c) {
    tk::Context probe = c;
    // Without ops the probe only measures, and with a minimum of 0 it reports the text's own width
    // instead of a wider incoming minimum.
    probe.ops = nullptr;
    probe.constraints.min.x = 0;
    // If bold needs 80 px and the current weight 76, the label still takes 80; the cap keeps the
    // minimum from exceeding the maximum in a narrow row.
    c.constraints.min.x = std::min(bold.Layout(probe).size.x, c.constraints.max.x);
    return text.Layout(c);
  };
  return tk::Row(tk::Alignment::kMiddle)
      .Layout(ctx,
              {
                  tk::Rigid([&](tk::Context& c) { return stepMarker(th, n, done, active, c); }),
                  tk::Rigid(tk::GapW(9)),
                  tk::Rigid(label_),
              });
}

tk::Dimensions stepper(const Theme& th, int current, tk::Context& ctx) {
  auto item = [&](int n, const char* label) {
    return tk::Rigid(
        [&th, n, label, current](tk::Context& c) { return stepItem(th, n, label, current, c); });
  };
  auto link = [] {
    return tk::Flexed(1, [](tk::Context& c) {
      // The sides are top, bottom, left, right, so the bar has 12 dp of space at either end.
      return tk::Inset{0, 0, 12, 12}.Layout(c, [](tk::Context& cc) { return stepConnector(cc); });
    });
  };
  return tk::Inset{20, 24, 0, 0}.Layout(ctx, [&](tk::Context& c) {
    return tk::Row(tk::Alignment::kMiddle)
        .Layout(c, {
                       item(1, "Choose Environment"),
                       link(),
                       item(2, "Install Node.js"),
                       link(),
                       item(3, "Install MCP"),
                   });
  });
}

}  // namespace quorvex::ui
