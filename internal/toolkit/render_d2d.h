// The Direct2D backend's renderer, shared by the Win32 window and headless rendering.
// Private to the Windows backend; screens and tests use render.h.
//
// Every choice here also holds under Wine: arcs become cubic Béziers, rounded clips are
// drawn through an offscreen target and a bitmap brush (no PushLayer), and corners with
// their own radii are our own paths.
#pragma once

#include <d2d1.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/base/error.h"
#include "internal/toolkit/color.h"
#include "internal/toolkit/image.h"
#include "internal/toolkit/ops.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit {

// The process's Direct2D factory (multi-threaded); null with the error when it cannot be made.
Result<win::ComPtr<ID2D1Factory>> D2DFactory();

class D2DRenderer {
 public:
  D2DRenderer() = default;
  D2DRenderer(const D2DRenderer&) = delete;
  D2DRenderer& operator=(const D2DRenderer&) = delete;

  // Draws ops onto target between BeginDraw and EndDraw, after clearing it to background.
  // Returns EndDraw's result; on D2DERR_RECREATE_TARGET the caller drops the target and
  // calls Reset before drawing on a new one.
  HRESULT Draw(ID2D1RenderTarget* target, const Ops& ops, Color background);
  // Forgets everything made for the last target (bitmaps, brushes, offscreen targets).
  void Reset();

 private:
  friend class D2DVisitor;
  ID2D1Bitmap* BitmapFor(ID2D1RenderTarget* target, const std::shared_ptr<const ImageData>& img);
  win::ComPtr<ID2D1BitmapRenderTarget> Offscreen(ID2D1RenderTarget* base, UINT w, UINT h);
  void EndFrame();

  ID2D1RenderTarget* target_ = nullptr;  // the target the resources below belong to
  win::ComPtr<ID2D1SolidColorBrush> brush_;
  struct CachedBitmap {
    std::weak_ptr<const ImageData> image;
    win::ComPtr<ID2D1Bitmap> bitmap;
  };
  std::unordered_map<uint64_t, CachedBitmap> bitmaps_;
  // Offscreen targets for rounded clips by size: free ones kept between frames, and those
  // used in this frame (never reused within it, as drawing of the outer target may be
  // deferred until it ends).
  std::multimap<std::pair<UINT, UINT>, win::ComPtr<ID2D1BitmapRenderTarget>> free_, used_;
};

}  // namespace quorvex::toolkit
