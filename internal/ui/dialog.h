// The frame the wizard's dialogs (the licence's and the removal's) share: the dimmed window
// under a centred panel, the panel's card, and the margins and hairlines of its header and
// footer.
#pragma once

#include <cstdint>
#include <vector>

#include "internal/toolkit/layout.h"
#include "internal/toolkit/state.h"
#include "internal/toolkit/widgets.h"

namespace quorvex::ui {

// The backdrop, the scrim over the whole window (given the window's constraints), closes the
// dialog under the pointer only: Tab never lands on it, and for the keyboard Escape is the
// dialog's own cancel button. On it `panel` lays out, centred, as a node that `about`
// describes; the panel shields the backdrop, so that a click on its title or margins does not
// close the dialog. A focusScope other than 0 makes the panel a modal focus scope of that id:
// it takes the keyboard's focus while it is open and gives it back to what opened it.
inline constexpr uint64_t kNoFocusScope = 0;
toolkit::Dimensions dialogOverlay(toolkit::Clickable& backdrop, const toolkit::Semantics& about,
                                  uint64_t focusScope, const toolkit::Widget& panel,
                                  toolkit::Context& ctx);

// The panel's card, `size` pixels: the surface with 16 dp corners and a 1 dp border, clipped
// to them, holding the header, the body (the height the others leave) and the footer.
toolkit::Dimensions dialogCard(toolkit::Point size, const toolkit::Widget& header,
                               const toolkit::Widget& body, const toolkit::Widget& footer,
                               toolkit::Context& ctx);

// A header: `content` in 16 dp (top) / 14 dp (bottom) / 18 dp (sides) margins over a hairline.
toolkit::Dimensions dialogHeader(const toolkit::Widget& content, toolkit::Context& ctx);

// A footer: a hairline over the buttons, in a row from the start, centred across, in 14 dp /
// 18 dp margins.
toolkit::Dimensions dialogFooter(const std::vector<toolkit::FlexChild>& buttons,
                                 toolkit::Context& ctx);

}  // namespace quorvex::ui
