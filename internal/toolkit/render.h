// Rendering a frame's op list to pixels with the build's backend (cairo on Linux, Direct2D
// on Windows), for tests, the gallery and tools.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/toolkit/color.h"
#include "internal/toolkit/ops.h"

namespace quorvex::toolkit {

// A rendered image: premultiplied ARGB in native-endian 32-bit words (the form of
// image.h), rows of width() words with no padding. Move-only.
class Surface {
 public:
  Surface() = default;
  // width x height transparent black pixels.
  Surface(int width, int height);
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t* data() { return px_.data(); }
  const uint32_t* data() const { return px_.data(); }
  // Non-premultiplied colour of pixel (x, y); transparent black outside.
  Color Pixel(int x, int y) const;
  // Writes a PNG file (8-bit RGBA).
  Error WritePNG(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> px_;
};

// Renders frames offscreen, keeping what one frame made (native bitmaps, the drawing target)
// for the next, as a window does. Used on one thread at a time.
class OffscreenRenderer {
 public:
  OffscreenRenderer();
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Renders ops into a width x height image over background. A frame the backend cannot
  // draw (no display for Direct2D under Wine, say) leaves the image transparent.
  Surface Render(const Ops& ops, int width, int height,
                 Color background = Color{255, 255, 255, 255});

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Renders ops into a new width x height image over background, once.
Surface RenderImage(const Ops& ops, int width, int height,
                    Color background = Color{255, 255, 255, 255});

}  // namespace quorvex::toolkit
