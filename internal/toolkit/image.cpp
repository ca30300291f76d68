#include "internal/toolkit/image.h"

#include <cairo.h>

#include <cstring>

namespace quorvex::toolkit {

ImageData::ImageData(cairo_surface_t* s)
    : surface_(s),
      width_(cairo_image_surface_get_width(s)),
      height_(cairo_image_surface_get_height(s)) {}

ImageData::~ImageData() {
  cairo_surface_destroy(surface_);
}

namespace {

struct Reader {
  std::span<const unsigned char> bytes;
  size_t at = 0;
};

cairo_status_t ReadPNG(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Result<Image> Image::DecodePNG(std::span<const unsigned char> png) {
  Reader r{png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPNG, &r);
  cairo_status_t st = cairo_surface_status(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {{}, Error(std::string("decode png: ") + cairo_status_to_string(st))};
  }
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    // Opaque PNGs come back as RGB24; draw everything from one format.
    cairo_surface_t* argb = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  cairo_surface_flush(s);
  Image img;
  img.data_ = std::shared_ptr<const ImageData>(new ImageData(s));
  return {img, {}};
}

Image Image::FromRGBA(int width, int height, std::span<const uint8_t> rgba, int stride) {
  if (width <= 0 || height <= 0 || stride < width * 4 ||
      rgba.size() < static_cast<size_t>(stride) * (height - 1) + width * 4) {
    return {};
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {};
  }
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int dstride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(y) * stride;
    auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstride);
    for (int x = 0; x < width; ++x) {
      uint32_t r = src[4 * x], g = src[4 * x + 1], b = src[4 * x + 2], a = src[4 * x + 3];
      auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
      out[x] = (a << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
    }
  }
  cairo_surface_mark_dirty(s);
  Image img;
  img.data_ = std::shared_ptr<const ImageData>(new ImageData(s));
  return img;
}

void Image::Draw(Ops& ops, RectF dest, uint8_t alpha) const {
  if (data_) ops.Image(data_, dest, alpha);
}

}  // namespace quorvex::toolkit
