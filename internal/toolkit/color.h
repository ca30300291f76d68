// Colours: non-premultiplied 8-bit RGBA.
#pragma once

#include <cstdint>

namespace quorvex::toolkit {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// An opaque colour from 0xRRGGBB.
constexpr Color Rgb(uint32_t rgb) {
  return Color{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
               static_cast<uint8_t>(rgb), 255};
}

// A colour from 0xRRGGBB and a separate alpha.
constexpr Color Rgba(uint32_t rgb, uint8_t alpha) {
  Color c = Rgb(rgb);
  c.a = alpha;
  return c;
}

}  // namespace quorvex::toolkit
