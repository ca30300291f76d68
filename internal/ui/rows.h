// The agent rows of the selection screen's card, and the rating line shared with the
// completion screen.
//
// An installed application's row is one toggle: a click anywhere on it (icon, name, chips,
// empty space, box) flips its tick and clears the warning line. A missing application's row
// takes no clicks; only its download button does. The rows' ticks are shared with the
// workflow (Ready, UpdateFound), so editorRow touches them, and clears Host::warn, under
// Host::mu; the other functions take no lock and must be called either under it (as
// editorRow does) or on rows no other thread can see.
#pragma once

#include <string_view>

#include "internal/toolkit/color.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/text.h"
#include "internal/ui/host.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

// An installed row is never shorter than this.
inline constexpr float kRowMinHeightDp = 68;

// The card of agents: one editorRow per row of h.rows with dividers between them, each at
// its own height (the card does not stretch to the height offered), clipped to the card
// (never taller than offered) with 14 dp corners and outlined 1 dp in border. No rows: no
// height.
toolkit::Dimensions editorsCard(const Theme& th, Host& h, toolkit::Context& ctx);

// The row of r: missingRow when its application is not found, otherwise selectableRow laid
// out inside r.check with the hand cursor over the whole row. Takes h.mu for its whole
// layout (never call it with h.mu held); when the tick flipped, h.warn is emptied.
toolkit::Dimensions editorRow(const Theme& th, Host& h, row& r, toolkit::Context& ctx);

// An installed application: background rowSelected when ticked, else rowHover while hovered,
// else surface; the check box as trailing control.
toolkit::Dimensions selectableRow(const Theme& th, row& r, toolkit::Context& ctx);

// The common layout of an installed row: a square-cornered background of bg, full width and
// at least kRowMinHeightDp high, with the content (inset 12 dp top and bottom, 16 dp left and
// right: rowInfo, then trailing) centred vertically on it.
toolkit::Dimensions foundRow(const Theme& th, const Option& opt, Color bg,
                             const toolkit::Widget& trailing, toolkit::Context& ctx,
                             LinkState link = linkUnknown);

// A missing application: cardBg, full width, rowInfo greyed out, then the line "Download
// NAME first to install Quorvex MCP" with the "Download NAME" button (r.download).
toolkit::Dimensions missingRow(const Theme& th, row& r, toolkit::Context& ctx);

// Icon (24 dp), name line (name, status chip, note chip when there is a note) and the blurb
// (two lines at most) when there is one: the rating's, else `line` (what will be written, for
// the apps that have no rating).
toolkit::Dimensions rowInfo(const Theme& th, std::string_view id, std::string_view name,
                            bool detected, int nameWeight, Color nameColor, toolkit::Context& ctx,
                            std::string_view line = {}, LinkState link = linkUnknown);

// levelNote of id in medium weight, success or warning by noteEasy; takes no space (0 x 0)
// when the ID has no note.
toolkit::Dimensions noteLine(const Theme& th, std::string_view id, toolkit::TextAlign align,
                             int maxLines, float sizeSp, toolkit::Context& ctx);

}  // namespace quorvex::ui
