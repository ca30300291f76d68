/*
 * Holds an image as 32-bit premultiplied ARGB words, row by row, and reads single pixels back as
 * straight-alpha colours.
 */
#include <algorithm>

#include "internal/toolkit/render.h"

namespace quorvex::toolkit {

// The buffer is sized from the clamped members, so a negative side gives an empty surface.
Surface::Surface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      px_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

Color Surface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color{0, 0, 0, 0};
  const uint32_t px = px_[static_cast<size_t>(y) * width_ + x];
  const uint8_t a = px >> 24;
  if (a == 0) return Color{0, 0, 0, 0};
  // Undoes the premultiplication; a / 2 rounds to nearest. With v 64 and a 128: (16320 + 64) / 128
  // = 128. The cap covers a channel larger than its alpha.
  auto un = [a](uint32_t v) {
    return static_cast<uint8_t>(std::min<uint32_t>((v * 255 + a / 2) / a, 255));
  };
  return Color{un((px >> 16) & 0xff), un((px >> 8) & 0xff), un(px & 0xff), a};
}

}  // namespace quorvex::toolkit
