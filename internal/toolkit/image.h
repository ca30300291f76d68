// Images: decoded pixels ready to draw, shared and immutable.
//
// Pixels are premultiplied ARGB in native-endian 32-bit words (on little-endian machines the
// bytes are B, G, R, A), rows of width() words with no padding. Every backend draws from
// this one form; each keeps its own native copy (texture, bitmap) per ImageData as long as
// the ImageData lives, keyed by id().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "internal/base/error.h"
#include "internal/toolkit/geom.h"
#include "internal/toolkit/ops.h"

namespace quorvex::toolkit {

class ImageData {
 public:
  // width x height premultiplied ARGB words; pixels.size() must be width * height.
  ImageData(int width, int height, std::vector<uint32_t> pixels);
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const uint32_t* pixels() const { return pixels_.data(); }
  // Unique in the process for the life of the program.
  uint64_t id() const { return id_; }

  // This image halved level times, each time averaging 2 x 2 pixels (an odd last row or
  // column is dropped); made on first use and kept. Level 0 is the image itself.
  std::shared_ptr<const ImageData> Halved(int level) const;

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
  uint64_t id_;
  mutable std::mutex halves_mu_;
  mutable std::vector<std::shared_ptr<const ImageData>> halves_;  // level 1, 2, ...
};

// A drawable image; the empty image (default) draws nothing.
class Image {
 public:
  Image() = default;
  // Decodes PNG bytes; an error (and the empty image) when they are not a PNG.
  static Result<Image> DecodePNG(std::span<const unsigned char> png);
  // From non-premultiplied RGBA rows of stride bytes.
  static Image FromRGBA(int width, int height, std::span<const uint8_t> rgba, int stride);
  // From premultiplied ARGB words (see the top of this file); empty when sizes disagree.
  static Image FromPremultiplied(int width, int height, std::vector<uint32_t> pixels);

  bool empty() const { return data_ == nullptr; }
  int width() const { return data_ ? data_->width() : 0; }
  int height() const { return data_ ? data_->height() : 0; }
  const std::shared_ptr<const ImageData>& data() const { return data_; }

  // Paints the image scaled into dest with bilinear filtering (nothing when empty). Drawn
  // at under half its size, a halved copy (ImageData::Halved) at least as large as dest is
  // painted instead, so strong reductions average every pixel rather than skip most.
  void Draw(Ops& ops, RectF dest, uint8_t alpha = 255) const;

 private:
  std::shared_ptr<const ImageData> data_;
};

}  // namespace quorvex::toolkit
