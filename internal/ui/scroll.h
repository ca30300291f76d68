// Content that may need more height than the window gives it: a vertical list that scrolls
// with the wheel or a drag and shows that it does.
#pragma once

#include <vector>

#include "internal/toolkit/layout.h"
#include "internal/toolkit/state.h"

namespace quorvex::ui {

// Lays out elements top to bottom at the full width offered, as tall as they are but at
// most the height offered; what does not fit scrolls, the position kept in list. While the
// elements overflow, a thin scroll bar runs along the right edge, barGapDp inside it (a
// negative gap puts the bar outside, in the margin), and the edge with more beyond it
// fades to the page colour. Returns (width offered, height shown).
// Where a screen's own scroll bar goes: in the window's side margin, clear of the content.
inline constexpr float kMarginBarDp = -14;

toolkit::Dimensions scrollColumn(toolkit::List& list, const std::vector<toolkit::Widget>& elements,
                                 float barGapDp, toolkit::Context& ctx);

}  // namespace quorvex::ui
