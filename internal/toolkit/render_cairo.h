// The cairo backend: renders a frame's op list onto a cairo context or an image surface.
#pragma once

#include <string>

#include "internal/base/error.h"
#include "internal/toolkit/color.h"
#include "internal/toolkit/ops.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace quorvex::toolkit {

// Draws ops onto cr (in cr's current device space, pixels), after clearing to background.
void Render(cairo_t* cr, const Ops& ops, Color background = Color{255, 255, 255, 255});

// A move-only owner of a cairo ARGB32 image surface.
class Surface {
 public:
  Surface() = default;
  Surface(int width, int height);
  // Wraps existing pixel memory (not owned), e.g. a locked texture.
  Surface(unsigned char* data, int width, int height, int stride);
  ~Surface();
  Surface(Surface&& o) noexcept;
  Surface& operator=(Surface&& o) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  cairo_surface_t* get() const { return s_; }
  int width() const;
  int height() const;
  // Non-premultiplied colour of pixel (x, y); transparent black outside.
  Color Pixel(int x, int y) const;
  Error WritePNG(const std::string& path) const;

 private:
  cairo_surface_t* s_ = nullptr;
};

// Renders ops into a new width x height image.
Surface RenderImage(const Ops& ops, int width, int height,
                    Color background = Color{255, 255, 255, 255});

}  // namespace quorvex::toolkit
