// Images: decoded pixels ready to draw (premultiplied ARGB32 inside), shared and immutable.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "internal/base/error.h"
#include "internal/toolkit/geom.h"
#include "internal/toolkit/ops.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quorvex::toolkit {

class ImageData {
 public:
  ~ImageData();
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;
  int width() const { return width_; }
  int height() const { return height_; }
  cairo_surface_t* surface() const { return surface_; }

 private:
  friend class Image;
  explicit ImageData(cairo_surface_t* s);
  cairo_surface_t* surface_;
  int width_, height_;
};

// A drawable image; the empty image (default) draws nothing.
class Image {
 public:
  Image() = default;
  // Decodes PNG bytes; an error (and the empty image) when they are not a PNG.
  static Result<Image> DecodePNG(std::span<const unsigned char> png);
  // From non-premultiplied RGBA rows of stride bytes.
  static Image FromRGBA(int width, int height, std::span<const uint8_t> rgba, int stride);

  bool empty() const { return data_ == nullptr; }
  int width() const { return data_ ? data_->width() : 0; }
  int height() const { return data_ ? data_->height() : 0; }
  const std::shared_ptr<const ImageData>& data() const { return data_; }

  // Paints the image scaled into dest with bilinear filtering (nothing when empty).
  void Draw(Ops& ops, RectF dest, uint8_t alpha = 255) const;

 private:
  std::shared_ptr<const ImageData> data_;
};

}  // namespace quorvex::toolkit
