/*
 * Decodes PNG bytes with cairo. ReadPNG hands cairo successive pieces of the input through a
 * Reader that remembers its position, and DecodePNG copies the finished surface into tightly
 * packed words, so the image does not depend on cairo's memory.
 */
#include <cairo.h>

#include <cstring>

#include "internal/toolkit/image.h"

namespace quorvex::toolkit {

namespace {

struct Reader {
  std::span<const unsigned char> bytes;
  size_t at = 0;
};

cairo_status_t ReadPNG(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  // The position never passes the end, so the subtraction cannot wrap. A short read is an error
  // because cairo needs exactly length bytes.
  if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Result<Image> Image::DecodePNG(std::span<const unsigned char> png) {
  Reader r{png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPNG, &r);
  // Cairo returns a surface object even on failure, with the reason as its status; that object is
  // destroyed too.
  cairo_status_t st = cairo_surface_status(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {{}, Error(std::string("decode png: ") + cairo_status_to_string(st))};
  }
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Opaque PNGs come back as RGB24, whose unused top byte is undefined: make it opaque.
  const uint32_t alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32 ? 0 : 0xff000000u;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    // Rows are found by stride, which may be larger than w * 4.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = row[x] | alpha;
  }
  cairo_surface_destroy(s);
  Image img = FromPremultiplied(w, h, std::move(px));
  if (img.empty()) return {{}, Error("decode png: empty image")};
  return {img, {}};
}

}  // namespace quorvex::toolkit
