// Helpers shared by the toolkit tests.
#pragma once

#include <span>
#include <vector>

#include "internal/toolkit/toolkit.h"

namespace quorvex::toolkit::testing {

// A rectangle as a frame ended up drawing it, in frame pixels.
struct Drawn {
  RectF rect;
  Color color;
};

// Every filled rounded rectangle of ops, in paint order, moved to frame pixels.
std::vector<Drawn> DrawnRects(const Ops& ops);

// A widget that takes w x h clamped into its constraints, paints that rectangle in colour
// c, and remembers the constraints it was given.
struct Box {
  int w = 0, h = 0, baseline = 0;
  Color c{};
  Constraints* seen = nullptr;
  Dimensions operator()(Context& ctx) const;
};

// A fresh context over ops with the given constraints at scale 1.
Context MakeContext(Ops& ops, Constraints cs, float scale = 1);

// The embedded Manrope fonts as spans.
std::vector<std::span<const unsigned char>> ManropeSpans();

}  // namespace quorvex::toolkit::testing
