// Small stateless drawing functions from which the wizard's rounded backgrounds, dots,
// dividers, crosses and check marks are made. Each paints at its own origin into the frame's
// ops and returns its size in pixels with a baseline of 0. Lengths in dp become whole pixels
// through the context (round half away from zero); `circle` alone takes pixels.
#pragma once

#include "internal/toolkit/color.h"
#include "internal/toolkit/layout.h"

namespace quorvex::ui {

// A rounded rectangle exactly the size of the incoming minimum constraints, corners limited
// to half the shorter side (integer division). Meant as the background layer of
// toolkit::Background, which gives it the content's size as exact constraints.
toolkit::Dimensions roundFill(toolkit::Color c, float radiusDp, toolkit::Context& ctx);

// A disc of diameter d pixels in the square (0,0)-(d,d).
toolkit::Dimensions circle(toolkit::Color c, int d, toolkit::Context& ctx);

// A bar 1 dp high across the whole maximum width.
toolkit::Dimensions hairlineCol(toolkit::Color c, toolkit::Context& ctx);

// An x of two stroked diagonals (stroke 1.7 dp, whole pixels, centred on the diagonals) in
// a square of sizeDp.
toolkit::Dimensions crossGlyph(toolkit::Color c, float sizeDp, toolkit::Context& ctx);

// A white check mark stroked (1.7 dp, whole pixels) in a 10 x 8 dp box.
toolkit::Dimensions whiteCheck(toolkit::Context& ctx);

}  // namespace quorvex::ui
