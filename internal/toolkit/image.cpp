/*
 * Holds decoded pixels as shared immutable data and chooses which reduction of them a draw uses.
 * The factories check the size against the buffer and give the empty image on a mismatch; FromRGBA
 * premultiplies, then goes through FromPremultiplied. Draw counts how often the image can be
 * halved and records either the full data or the copy from Halved, which builds missing levels one
 * from another under a lock.
 */
#include "internal/toolkit/image.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace quorvex::toolkit {

namespace {

uint64_t NextImageId() {
  // Atomic, so images created on different threads at once still get different ids.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace

ImageData::ImageData(int width, int height, std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)), id_(NextImageId()) {}

namespace {

std::shared_ptr<const ImageData> Half(const ImageData& src) {
  const int w = std::max(src.width() / 2, 1), h = std::max(src.height() / 2, 1);
  const int sw = src.width(), sh = src.height();
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* r0 = src.pixels() + static_cast<size_t>(std::min(2 * y, sh - 1)) * sw;
    // The clamp matters for a side of one pixel, which stays at one: a 5 x 1 image becomes 2 x 1,
    // with r0 and r1 both on row 0.
    const uint32_t* r1 = src.pixels() + static_cast<size_t>(std::min(2 * y + 1, sh - 1)) * sw;
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
      const uint32_t q[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
      uint32_t px = 0;
      // Premultiplied channels average straight, rounding to nearest.
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2 rounds the division by 4: values 1, 1, 0, 0 give 4 / 4 = 1.
        uint32_t sum = 2;
        for (uint32_t v : q) sum += (v >> shift) & 0xFF;
        px |= (sum / 4) << shift;
      }
      out[static_cast<size_t>(y) * w + x] = px;
    }
  }
  return std::make_shared<const ImageData>(w, h, std::move(out));
}

}  // namespace

std::shared_ptr<const ImageData> ImageData::Halved(int level) const {
  // Null because this object holds no shared_ptr to itself; Draw passes its own data_ for level 0.
  if (level <= 0) return nullptr;
  std::lock_guard lock(halves_mu_);
  while (static_cast<int>(halves_.size()) < level) {
    const ImageData& from = halves_.empty() ? *this : *halves_.back();
    halves_.push_back(Half(from));
  }
  return halves_[level - 1];
}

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
      // Adding 127 rounds to nearest: v = 3 with a = 128 gives 511 / 255 = 2, where plain division
      // would give 1.
      auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
      out[x] = (a << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
    }
  }
  return FromPremultiplied(width, height, std::move(px));
}

void Image::Draw(Ops& ops, RectF dest, uint8_t alpha) const {
  if (!data_) return;
  int level = 0, w = data_->width(), h = data_->height();
  // Stops while the copy still covers dest: 256 x 256 drawn at 60 x 60 goes to 128, then 64, so
  // level 2. The checks against 2 end the loop when dest is empty.
  while (w / 2 >= dest.Dx() && h / 2 >= dest.Dy() && w >= 2 && h >= 2) {
    w /= 2;
    h /= 2;
    ++level;
  }
  ops.Image(level == 0 ? data_ : data_->Halved(level), dest, alpha);
}

}  // namespace quorvex::toolkit
