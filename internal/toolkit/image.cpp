#include "internal/toolkit/image.h"

#include <atomic>
#include <utility>

namespace quorvex::toolkit {

namespace {

uint64_t NextImageId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace

ImageData::ImageData(int width, int height, std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)), id_(NextImageId()) {}

Image Image::FromPremultiplied(int width, int height, std::vector<uint32_t> pixels) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return {};
  }
  Image img;
  img.data_ = std::make_shared<const ImageData>(width, height, std::move(pixels));
  return img;
}

Image Image::FromRGBA(int width, int height, std::span<const uint8_t> rgba, int stride) {
  if (width <= 0 || height <= 0 || stride < width * 4 ||
      rgba.size() < static_cast<size_t>(stride) * (height - 1) + width * 4) {
    return {};
  }
  std::vector<uint32_t> px(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(y) * stride;
    uint32_t* out = px.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      uint32_t r = src[4 * x], g = src[4 * x + 1], b = src[4 * x + 2], a = src[4 * x + 3];
      auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
      out[x] = (a << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
    }
  }
  return FromPremultiplied(width, height, std::move(px));
}

void Image::Draw(Ops& ops, RectF dest, uint8_t alpha) const {
  if (data_) ops.Image(data_, dest, alpha);
}

}  // namespace quorvex::toolkit
