// The wizard's buttons: rounded rectangles with a 1 dp border, a centred one-line label at
// 13.5 sp and, for two looks, a small leading icon.
//
// A button only draws itself and registers its clickable area; it never calls a workflow
// hook. Clicks land in the Clickable the caller passes (a field of Host or of a row, the
// same object every frame) and the window loop reads them in the next frame. There is no
// hover, pressed or focus look of our own; over an enabled button the pointer shows the hand.
// A disabled button (or one given no Clickable) registers no area at all this frame, so it
// takes no click and keeps the default cursor.
#pragma once

#include <string_view>

#include "internal/toolkit/color.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/state.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

// A button look. Unknown values draw as btnPrimary.
enum btnKind : int {
  btnPrimary = 0,   // 42 dp, accent fill, white bold label, at least 136 dp
  btnOutline = 1,   // 42 dp, surface fill, btnBorder outline, inkBody semibold, at least 104 dp
  btnDownload = 2,  // 32 dp, download icon + 8 dp + accent semibold label, no minimum
  btnReload = 3,    // 42 dp, reload glyph + 8 dp + inkBody semibold label, at least 104 dp
};

// Everything a kind decides about a button, in dp and palette colours.
struct btnStyle {
  float heightDp;
  float sideDp;      // inset left and right of the content
  float minWidthDp;  // 0: none
  Color fill, border, label;
  int weight;
};
// The look of kind; a disabled btnPrimary (or unknown kind) takes accentDisabled for fill and
// border. The other kinds look the same enabled or disabled.
btnStyle btnStyleFor(btnKind kind, bool enabled);

// Widest content a button lays out (dp): longer labels end in "…" on one line.
inline constexpr float kBtnMaxContentDp = 520;

// A button as wide as its content plus the side insets (at least the kind's minimum) and
// exactly the kind's height, whatever the incoming constraints. click may be null. A screen
// reader reads description after the button's name (what the row around it says).
toolkit::Dimensions hugBtn(const Theme& th, toolkit::Clickable* click, btnKind kind, bool enabled,
                           std::string_view label, toolkit::Context& ctx,
                           std::string_view description = {});

// An accent button 40 dp high, as wide as the incoming minimum width raised to minWidthDp
// (wider still if the label needs it), label centred. Always enabled.
// spokenName, when not empty, is what a screen reader calls it (a label that says more than
// the visible one, which it contains).
toolkit::Dimensions stretchBtn(const Theme& th, toolkit::Clickable& click, std::string_view label,
                               toolkit::Context& ctx, float minWidthDp = 136,
                               std::string_view spokenName = {});

// Two widgets side by side, 12 dp apart, centred on each other vertically. Free width (when
// the minimum width exceeds the pair) goes before them, so given the full width as minimum
// the pair sits at the right end.
toolkit::Dimensions actionsRow(const toolkit::Widget& first, const toolkit::Widget& second,
                               toolkit::Context& ctx);

// "Copy details": a small accent link (13 sp semibold, 8 dp of height above and below for the
// pointer) that records clicks in click; with copied set it reads "Copied" in the success
// colour instead, and still takes clicks (to copy again).
toolkit::Dimensions copyBtn(const Theme& th, toolkit::Clickable& click, bool copied,
                            toolkit::Context& ctx);

// "Open log folder": the same small accent link as copyBtn, for the run's log.
toolkit::Dimensions logBtn(const Theme& th, toolkit::Clickable& click, toolkit::Context& ctx);

// The 16 dp circular arrow of retry buttons: a 270 degree arc with an arrowhead, in c.
toolkit::Dimensions reloadGlyph(Color c, toolkit::Context& ctx);

}  // namespace quorvex::ui
