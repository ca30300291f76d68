// Small status widgets: the pill-shaped chips, the check box picture and the progress bar,
// with the per-application rating texts they show. They only draw; none takes input (a check
// box is ticked by the Toggle its caller lays it out in).
#pragma once

#include <string>
#include <string_view>

#include "internal/toolkit/layout.h"
#include "internal/ui/host.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

// Rating texts per application ID (exact comparison); empty / false for an unknown ID.
std::string levelNote(std::string_view id);
std::string levelBlurb(std::string_view id);
// Whether the note is shown in the success colours (true) or the warning colours (false).
bool noteEasy(std::string_view id);

// A chip hugs its content even inside a stretching parent (its minimum is reset): a pill of
// radius 999 dp under the content inset 4/4/7/10 dp (top, bottom, left, right), holding an
// optional 6 dp dot, a 6 dp gap and an 11 sp bold label on one line.

// "Detected" (success) or "Undetected" (neutral), with a dot; for a detected app whose state
// is known to hold Quorvex, "Connected" (success) or "Needs repair" (warning) in its place.
toolkit::Dimensions statusChip(const Theme& th, bool detected, toolkit::Context& ctx,
                               LinkState link = linkUnknown);
// The text statusChip shows.
std::string statusText(bool detected, LinkState link);
// levelNote of id with a dot, success or warning colours by noteEasy; 0 x 0 and nothing drawn
// when the ID has no note (callers put their gap before it only when levelNote is non-empty).
toolkit::Dimensions noteChip(const Theme& th, std::string_view id, toolkit::Context& ctx);
// "Opened" in neutral colours, without a dot.
toolkit::Dimensions openedChip(const Theme& th, toolkit::Context& ctx);

// A 20 dp square whatever the constraints: the checkedBox image when ticked, otherwise a
// boxFill rounded square (6 dp) outlined 2 dp in inkMuted.
toolkit::Dimensions checkbox(bool ticked, toolkit::Context& ctx);

// A bar 8 dp high across the whole maximum width: track, with an accent fill of
// width * clamp(pct, 0, 100) / 100 (truncated) from the left, clipped to the rounded shape.
toolkit::Dimensions progressBar(int pct, toolkit::Context& ctx);

}  // namespace quorvex::ui
