// The cairo backend's entry for the SDL window: renders a frame's op list onto a cairo
// context. Private to the Linux backend; screens and tests use render.h.
#pragma once

#include "internal/toolkit/color.h"
#include "internal/toolkit/ops.h"

typedef struct _cairo cairo_t;

namespace quorvex::toolkit {

// Draws ops onto cr (in cr's current device space, pixels), after clearing to background.
void Render(cairo_t* cr, const Ops& ops, Color background = Color{255, 255, 255, 255});

}  // namespace quorvex::toolkit
