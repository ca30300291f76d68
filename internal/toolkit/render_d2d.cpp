/*
 * Draws a frame's op list with Direct2D, either onto a target handed to D2DRenderer::Draw or into
 * a memory bitmap whose pixels are copied out as a Surface. Draw brackets the frame with BeginDraw
 * and EndDraw, and in between Walk feeds the ops to a D2DVisitor, which turns them into calls on
 * its current target. A shaped clip switches that current target to an offscreen layer until the
 * clip is popped. The renderer owns what outlives a frame: one brush, uploaded bitmaps and spare
 * layers, valid for a single target and dropped when the target changes.
 */
#include "internal/toolkit/render_d2d.h"

#include <wincodec.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "internal/toolkit/render.h"

#include "internal/toolkit/text.h"
#include "internal/toolkit/text_dwrite.h"

namespace quorvex::toolkit {

using win::ComPtr;

// The factory is made on the first call and shared by the whole process. A failure is kept as
// well, so later calls give the same error without trying again.
Result<ComPtr<ID2D1Factory>> D2DFactory() {
  static const Result<ComPtr<ID2D1Factory>> factory = [] {
    Result<ComPtr<ID2D1Factory>> r;
    using CreateFactoryFn =
        HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*, void**);
    CreateFactoryFn create = nullptr;
    HRESULT hr = win::SystemProc(L"d2d1.dll", "D2D1CreateFactory", &create);
    if (SUCCEEDED(hr)) {
      // The multi-threaded type lets renderers on different threads use this one factory, since
      // Direct2D then serialises access to it.
      hr = create(D2D1_FACTORY_TYPE_MULTI_THREADED, __uuidof(ID2D1Factory), nullptr,
                  reinterpret_cast<void**>(r.value.GetAddressOf()));
    }
    if (FAILED(hr)) r.err = win::HrError("create Direct2D factory", hr);
    return r;
  }();
  return factory;
}

namespace {

// Brush and clear colours take straight alpha, so the channels are scaled to 0..1 but not
// premultiplied.
D2D1_COLOR_F ColorF(Color c) {
  return D2D1::ColorF(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
}

// Both sides use x' = a*x + c*y + e, so the six values pass in the same order without a transpose.
D2D1_MATRIX_3X2_F Matrix(const Affine& t) {
  return D2D1::Matrix3x2F(t.a, t.b, t.c, t.d, t.e, t.f);
}

D2D1_POINT_2F Pt(PointF p) {
  return D2D1::Point2F(p.x, p.y);
}

// Builds path geometry through a sink, tracking the open figure the way cairo does: a line
// or arc with no figure open starts one at the current point; closing returns the current
// point to the figure's start.
class PathBuilder {
 public:
  explicit PathBuilder(ID2D1GeometrySink* sink) : sink_(sink) {
    // A sink defaults to alternate filling; winding matches cairo's default rule, so overlapping
    // figures turning the same way stay filled.
    sink_->SetFillMode(D2D1_FILL_MODE_WINDING);
  }
  // Only records the point. The figure is begun by the next segment, so a move with nothing after
  // it adds no figure to the sink.
  void Move(PointF p) {
    End(false);
    cur_ = start_ = p;
    has_point_ = true;
  }
  void Line(PointF p) {
    Open();
    sink_->AddLine(Pt(p));
    cur_ = p;
  }
  void Quad(PointF c, PointF to) {
    Open();
    sink_->AddQuadraticBezier(D2D1::QuadraticBezierSegment(Pt(c), Pt(to)));
    cur_ = to;
  }
  void Cubic(PointF c1, PointF c2, PointF to) {
    Open();
    sink_->AddBezier(D2D1::BezierSegment(Pt(c1), Pt(c2), Pt(to)));
    cur_ = to;
  }
  // A circular arc as cubic Béziers of at most 90 degrees each, preceded by a line from
  // the current point (or a move when there is none).
  void Arc(PointF c, float r, float start, float sweep) {
    PointF from{c.x + r * std::cos(start), c.y + r * std::sin(start)};
    if (has_point_) {
      Line(from);
    } else {
      Move(from);
    }
    // With no radius or no sweep, the line or move to the start point is all that remains of the
    // arc.
    if (r <= 0 || sweep == 0) return;
    // A full turn gives 4 pieces and a sweep of 3 radians gives 2. The small slack absorbs
    // rounding: a quarter turn held in a float is slightly more than pi/2, and would otherwise be
    // split in two.
    const int n =
        std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-6)));
    const float step = sweep / n;
    // Handle length for a unit circle, about 0.5523 for a quarter turn; it takes the sign of step,
    // so negative sweeps work too. For radius 10 around (0, 0) from angle 0 to pi/2, the curve
    // runs from (10, 0) with controls (10, 5.52) and (5.52, 10) to (0, 10).
    const float k = 4.f / 3.f * std::tan(step / 4);
    float a0 = start;
    for (int i = 0; i < n; ++i) {
      const float a1 = a0 + step;
      const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
      Cubic({c.x + r * (c0 - k * s0), c.y + r * (s0 + k * c0)},
            {c.x + r * (c1 + k * s1), c.y + r * (s1 - k * c1)}, {c.x + r * c1, c.y + r * s1});
      a0 = a1;
    }
  }
  // has_point_ stays set, so a segment after closing begins a new figure at the old start.
  void Close() {
    End(true);
    cur_ = start_;
  }
  void Finish() { End(false); }

 private:
  // Begins a figure at the current point unless one is open. Segments call this first because a
  // sink accepts them only between BeginFigure and EndFigure.
  void Open() {
    if (open_) return;
    if (!has_point_) cur_ = start_ = PointF{};
    sink_->BeginFigure(Pt(cur_), D2D1_FIGURE_BEGIN_FILLED);
    start_ = cur_;
    open_ = true;
    has_point_ = true;
  }
  // Does nothing when no figure is open, so Move, Close and Finish can call it unconditionally.
  void End(bool closed) {
    if (!open_) return;
    sink_->EndFigure(closed ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
    open_ = false;
  }
  ID2D1GeometrySink* sink_;
  PointF cur_{}, start_{};
  bool has_point_ = false, open_ = false;
};

// Runs build against a new geometry's sink and gives the finished geometry, or null when a step
// fails. The last figure has to be ended before the sink is closed. The sink's Add calls return
// nothing, so Close is where their errors appear.
ComPtr<ID2D1PathGeometry> Geometry(ID2D1Factory* f, const auto& build) {
  ComPtr<ID2D1PathGeometry> g;
  if (FAILED(f->CreatePathGeometry(&g))) return nullptr;
  ComPtr<ID2D1GeometrySink> sink;
  if (FAILED(g->Open(&sink))) return nullptr;
  PathBuilder b(sink.Get());
  build(b);
  b.Finish();
  if (FAILED(sink->Close())) return nullptr;
  return g;
}

// Radii limited to half the shorter side, as every renderer draws them.
Radii Clamped(RectF r, Radii radii) {
  // The lower bound of 0 matters for inverted boxes: std::clamp needs its limits in order. A 40 x
  // 20 box has a limit of 10, so a radius of 15 becomes 10.
  const float lim = std::max(0.f, std::min(r.Dx(), r.Dy()) / 2);
  auto c = [lim](float v) { return std::clamp(v, 0.f, lim); };
  return {c(radii.tl), c(radii.tr), c(radii.br), c(radii.bl)};
}

// Traces the outline clockwise from the left end of the top edge, and expects radii already
// clamped. Each edge line ends where the next corner's arc starts, so the arc's own leading line
// has no length; a zero radius leaves a square corner.
void RRect(PathBuilder& b, RectF r, Radii radii) {
  constexpr float kPi = std::numbers::pi_v<float>;
  const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
  b.Move({x0 + radii.tl, y0});
  b.Line({x1 - radii.tr, y0});
  if (radii.tr > 0) b.Arc({x1 - radii.tr, y0 + radii.tr}, radii.tr, -kPi / 2, kPi / 2);
  b.Line({x1, y1 - radii.br});
  if (radii.br > 0) b.Arc({x1 - radii.br, y1 - radii.br}, radii.br, 0, kPi / 2);
  b.Line({x0 + radii.bl, y1});
  if (radii.bl > 0) b.Arc({x0 + radii.bl, y1 - radii.bl}, radii.bl, kPi / 2, kPi / 2);
  b.Line({x0, y0 + radii.tl});
  if (radii.tl > 0) b.Arc({x0 + radii.tl, y0 + radii.tl}, radii.tl, kPi, kPi / 2);
  b.Close();
}

ComPtr<ID2D1PathGeometry> RRectGeometry(ID2D1Factory* f, RectF r, Radii radii) {
  return Geometry(f, [&](PathBuilder& b) { RRect(b, r, Clamped(r, radii)); });
}

// Scaling and mirroring pass this test. A quarter turn does not, although its rectangles stay
// upright, so it takes the slower shaped clip.
bool AxisAligned(const Affine& t) {
  return t.b == 0 && t.c == 0;
}

}  // namespace

// Walks one frame. Rounded clips (and rectangle clips under a rotation) draw what they
// enclose into an offscreen target placed at the clip's bounds; popping the clip fills the
// clip's outline on the outer target with a bitmap brush of it.
class D2DVisitor : public OpVisitor {
 public:
  D2DVisitor(D2DRenderer& r, ID2D1Factory* f, ID2D1RenderTarget* base, const Ops& ops)
      : r_(r), f_(f), base_(base), cur_(base), ops_(ops) {
    // GetSize reports device-independent units, which equal pixels at 96 DPI. The result bounds
    // how large a clip layer can get.
    D2D1_SIZE_F s = base->GetSize();
    frame_ = {{0, 0}, {s.width, s.height}};
  }

  // Closes clips the op list left open, innermost first, so that each layer still lands on its
  // outer target.
  ~D2DVisitor() override {
    while (!clips_.empty()) Pop();
  }

  void Visit(const Ops::Op& op, const Affine& tf) override {
    // While a clip is skipped, its content is dropped and only clip nesting is counted. A skipped
    // push sets the count to 1, a push inside makes it 2, and two pops bring it back to 0, where
    // drawing resumes. These pops must not reach clips_, which has no entry for them.
    if (skip_ > 0) {
      if (op.kind == Ops::Kind::kPushClipRect || op.kind == Ops::Kind::kPushClipRRect) ++skip_;
      if (op.kind == Ops::Kind::kPopClip) --skip_;
      return;
    }
    switch (op.kind) {
      case Ops::Kind::kPaint: {
        // Fills the current target edge to edge whatever the op's transform. Inside a layer, the
        // excess is cut off when the clip is popped.
        cur_->SetTransform(D2D1::Matrix3x2F::Identity());
        D2D1_SIZE_F s = cur_->GetSize();
        cur_->FillRectangle(D2D1::RectF(0, 0, s.width, s.height), Brush(op.color));
        break;
      }
      case Ops::Kind::kFillPath:
      case Ops::Kind::kStrokePath: {
        auto g = PathGeometry(op);
        if (!g) break;
        SetTransform(tf);
        if (op.kind == Ops::Kind::kFillPath) {
          cur_->FillGeometry(g.Get(), Brush(op.color));
        } else {
          cur_->DrawGeometry(g.Get(), Brush(op.color), op.width);
        }
        break;
      }
      case Ops::Kind::kFillRRect:
      case Ops::Kind::kStrokeRRect:
        DrawRRect(op, tf);
        break;
      case Ops::Kind::kFillEllipse: {
        if (op.rect.Dx() <= 0 || op.rect.Dy() <= 0) break;
        SetTransform(tf);
        cur_->FillEllipse(D2D1::Ellipse(D2D1::Point2F((op.rect.min.x + op.rect.max.x) / 2,
                                                      (op.rect.min.y + op.rect.max.y) / 2),
                                        op.rect.Dx() / 2, op.rect.Dy() / 2),
                          Brush(op.color));
        break;
      }
      case Ops::Kind::kImage: {
        const auto& img = ops_.image(op.begin);
        if (!img || img->width() <= 0 || img->height() <= 0) break;
        if (op.rect.Dx() <= 0 || op.rect.Dy() <= 0) break;
        // The bitmap is made on the base target yet may be drawn on a layer; compatible targets
        // share resources with the one they were made from.
        ID2D1Bitmap* bmp = r_.BitmapFor(base_, img);
        if (!bmp) break;
        SetTransform(tf);
        cur_->DrawBitmap(bmp,
                         D2D1::RectF(op.rect.min.x, op.rect.min.y, op.rect.max.x, op.rect.max.y),
                         op.color.a / 255.f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
        break;
      }
      case Ops::Kind::kText: {
        const auto& layout = ops_.text(op.begin);
        if (!layout || !layout->native().layout) break;
        SetTransform(tf);
        cur_->DrawTextLayout(Pt(op.rect.min), layout->native().layout.Get(), Brush(op.color));
        break;
      }
      case Ops::Kind::kPushClipRect:
        if (AxisAligned(tf)) {
          // The clip is fixed under the transform in force when it is pushed, so this must come
          // first; later transforms do not move it.
          SetTransform(tf);
          cur_->PushAxisAlignedClip(
              D2D1::RectF(op.rect.min.x, op.rect.min.y, op.rect.max.x, op.rect.max.y),
              D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
          // The null layer tells Pop that this is a plain clip; the current target stays the same.
          clips_.push_back({cur_, nullptr, nullptr, {}, {}});
        } else {
          PushShaped(op.rect, Radii{}, tf);
        }
        break;
      case Ops::Kind::kPushClipRRect: {
        const Radii r = Clamped(op.rect, op.radii);
        // Square corners need no layer, so this case costs the same as a rectangle clip.
        if (AxisAligned(tf) && r.tl == 0 && r.tr == 0 && r.br == 0 && r.bl == 0) {
          SetTransform(tf);
          cur_->PushAxisAlignedClip(
              D2D1::RectF(op.rect.min.x, op.rect.min.y, op.rect.max.x, op.rect.max.y),
              D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
          clips_.push_back({cur_, nullptr, nullptr, {}, {}});
        } else {
          PushShaped(op.rect, r, tf);
        }
        break;
      }
      case Ops::Kind::kPopClip:
        // A pop without a matching push is ignored.
        if (!clips_.empty()) Pop();
        break;
      // Transforms arrive already folded into tf, and the remaining kinds put no pixels on the
      // target.
      default:
        break;
    }
  }

 private:
  struct Clip {
    ID2D1RenderTarget* target;  // axis-aligned clip pushed on it, or the outer of a layer
    ComPtr<ID2D1BitmapRenderTarget> layer;
    ComPtr<ID2D1Geometry> shape;  // frame pixels
    // origin is the layer's top-left in frame pixels; outer_origin is the origin_ to restore on
    // pop.
    D2D1_POINT_2F origin{}, outer_origin{};
  };

  // One brush is recoloured for each draw, so the pointer must be used before the next call
  // changes its colour.
  ID2D1SolidColorBrush* Brush(Color c) {
    r_.brush_->SetColor(ColorF(c));
    return r_.brush_.Get();
  }

  // The op's transform, moved into the current target's pixels.
  void SetTransform(const Affine& tf) {
    // The translation applies after tf. With a layer placed at (100, 50), a point that tf sends to
    // frame pixel (120, 60) lands on layer pixel (20, 10).
    cur_->SetTransform(Matrix(tf) * D2D1::Matrix3x2F::Translation(-origin_.x, -origin_.y));
  }

  // Built in the op's own space, so the transform set at drawing time also scales a stroke's
  // width.
  ComPtr<ID2D1PathGeometry> PathGeometry(const Ops::Op& op) {
    const auto& cmds = ops_.path_cmds();
    return Geometry(f_, [&](PathBuilder& b) {
      for (uint32_t i = op.begin; i < op.end; ++i) {
        const Path::Cmd& c = cmds[i];
        switch (c.verb) {
          case Path::Verb::kMove:
            b.Move(c.p[0]);
            break;
          case Path::Verb::kLine:
            b.Line(c.p[0]);
            break;
          case Path::Verb::kQuad:
            b.Quad(c.p[0], c.p[1]);
            break;
          case Path::Verb::kCubic:
            b.Cubic(c.p[0], c.p[1], c.p[2]);
            break;
          case Path::Verb::kArc:
            b.Arc(c.p[0], c.p[1].x, c.p[2].x, c.p[2].y);
            break;
          case Path::Verb::kClose:
            b.Close();
            break;
        }
      }
    });
  }

  void DrawRRect(const Ops::Op& op, const Affine& tf) {
    if (op.rect.Dx() <= 0 || op.rect.Dy() <= 0) return;
    const Radii r = Clamped(op.rect, op.radii);
    const D2D1_RECT_F rect =
        D2D1::RectF(op.rect.min.x, op.rect.min.y, op.rect.max.x, op.rect.max.y);
    const bool fill = op.kind == Ops::Kind::kFillRRect;
    SetTransform(tf);
    // Equal radii use Direct2D's own shapes and avoid building a geometry. The test follows
    // clamping, so radii 12, 30, 12 and 30 on a 40 x 20 box all become 10 and qualify.
    if (r.tl == r.tr && r.tl == r.br && r.tl == r.bl) {
      if (r.tl == 0) {
        if (fill) {
          cur_->FillRectangle(rect, Brush(op.color));
        } else {
          cur_->DrawRectangle(rect, Brush(op.color), op.width);
        }
      } else {
        D2D1_ROUNDED_RECT rr = D2D1::RoundedRect(rect, r.tl, r.tl);
        if (fill) {
          cur_->FillRoundedRectangle(rr, Brush(op.color));
        } else {
          cur_->DrawRoundedRectangle(rr, Brush(op.color), op.width);
        }
      }
      return;
    }
    auto g = RRectGeometry(f_, op.rect, r);
    if (!g) return;
    if (fill) {
      cur_->FillGeometry(g.Get(), Brush(op.color));
    } else {
      cur_->DrawGeometry(g.Get(), Brush(op.color), op.width);
    }
  }

  // Redirects drawing into a transparent layer covering the visible part of the outline. Each path
  // either pushes one clip or raises skip_ by one, so the matching pop stays balanced. On failure
  // the content is left out rather than drawn unclipped.
  void PushShaped(RectF rect, Radii radii, const Affine& tf) {
    ComPtr<ID2D1PathGeometry> local = RRectGeometry(f_, rect, radii);
    ComPtr<ID2D1TransformedGeometry> shape;
    D2D1_RECT_F b{};
    if (!local || FAILED(f_->CreateTransformedGeometry(local.Get(), Matrix(tf), &shape)) ||
        FAILED(shape->GetBounds(nullptr, &b))) {
      ++skip_;
      return;
    }
    // Cutting to the frame keeps a huge clip from asking for a huge layer. Rounding outward keeps
    // partly covered edge pixels and puts the layer on whole pixels: bounds from 10.3 to 50.7
    // become 10 to 51, a width of 41.
    const float x0 = std::floor(std::max(b.left, frame_.min.x));
    const float y0 = std::floor(std::max(b.top, frame_.min.y));
    const float x1 = std::ceil(std::min(b.right, frame_.max.x));
    const float y1 = std::ceil(std::min(b.bottom, frame_.max.y));
    if (x1 <= x0 || y1 <= y0) {
      ++skip_;  // nothing inside can show
      return;
    }
    auto layer = r_.Offscreen(base_, static_cast<UINT>(x1 - x0), static_cast<UINT>(y1 - y0));
    if (!layer) {
      ++skip_;
      return;
    }
    // Saves the outer target and origin, so it has to come before both are replaced below.
    clips_.push_back({cur_, layer, shape, D2D1::Point2F(x0, y0), origin_});
    layer->BeginDraw();
    // ClearType needs an opaque background, which a transparent layer lacks.
    layer->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    // A reused layer still holds the pixels of an earlier frame.
    layer->Clear(D2D1::ColorF(0, 0, 0, 0));
    cur_ = layer.Get();
    origin_ = D2D1::Point2F(x0, y0);
  }

  // Undoes the innermost clip. For a layer, the outline's fill on the outer target is what does
  // the clipping, and it gives the edge its anti-aliasing.
  void Pop() {
    Clip c = std::move(clips_.back());
    clips_.pop_back();
    if (!c.layer) {
      c.target->PopAxisAlignedClip();
      return;
    }
    // Drawing on the layer must be finished before its bitmap is used as a source.
    c.layer->EndDraw();
    // Restored before the calls that can fail, so a failure loses this layer's content but later
    // ops still go to the right target.
    cur_ = c.target;
    origin_ = c.outer_origin;
    ComPtr<ID2D1Bitmap> bmp;
    ComPtr<ID2D1BitmapBrush> brush;
    if (FAILED(c.layer->GetBitmap(&bmp)) || FAILED(cur_->CreateBitmapBrush(bmp.Get(), &brush))) {
      return;
    }
    // The layer sits on whole pixels, so nearest-neighbour sampling copies it without blur.
    brush->SetInterpolationMode(D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
    // Brush and outline are both in frame pixels, and the target's transform then shifts them
    // together. A layer at (100, 50) inside one at (80, 40) lands at (20, 10) of the outer layer.
    brush->SetTransform(D2D1::Matrix3x2F::Translation(c.origin.x, c.origin.y));
    cur_->SetTransform(D2D1::Matrix3x2F::Translation(-origin_.x, -origin_.y));
    cur_->FillGeometry(c.shape.Get(), brush.Get());
  }

  D2DRenderer& r_;
  ID2D1Factory* f_;
  ID2D1RenderTarget* base_;
  ID2D1RenderTarget* cur_;
  const Ops& ops_;
  RectF frame_;
  // Frame position of the current target's top-left pixel; (0, 0) on the base target.
  D2D1_POINT_2F origin_{0, 0};
  std::vector<Clip> clips_;
  int skip_ = 0;
};

// Gives EndDraw's result, because Direct2D reports errors from the drawing calls there.
HRESULT D2DRenderer::Draw(ID2D1RenderTarget* target, const Ops& ops, Color background) {
  auto factory = D2DFactory();
  if (factory.err) return E_FAIL;
  if (target != target_) {
    Reset();
    target_ = target;
  }
  if (!brush_ && FAILED(target->CreateSolidColorBrush(ColorF(Color{0, 0, 0, 255}), &brush_))) {
    return E_FAIL;
  }
  target->BeginDraw();
  target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
  target->SetTransform(D2D1::Matrix3x2F::Identity());
  target->Clear(ColorF(background));
  {
    // The inner scope destroys the visitor before EndDraw, as closing leftover clips still draws
    // on the target.
    D2DVisitor v(*this, factory.value.Get(), target, ops);
    Walk(ops, v);
  }
  HRESULT hr = target->EndDraw();
  EndFrame();
  return hr;
}

void D2DRenderer::Reset() {
  brush_.Reset();
  bitmaps_.clear();
  free_.clear();
  used_.clear();
  // Forgetting the target makes the next Draw start afresh, even if a new target happens to get
  // the old one's address.
  target_ = nullptr;
}

// Uploads an image once per id and reuses the result, so pixels changed later under the same id
// would not show. The cache owns the bitmap; the pointer is good until the frame ends or Reset.
// Null when the upload fails.
ID2D1Bitmap* D2DRenderer::BitmapFor(ID2D1RenderTarget* target,
                                    const std::shared_ptr<const ImageData>& img) {
  auto it = bitmaps_.find(img->id());
  if (it != bitmaps_.end()) return it->second.bitmap.Get();
  ComPtr<ID2D1Bitmap> bmp;
  D2D1_BITMAP_PROPERTIES props = D2D1::BitmapProperties(
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
  HRESULT hr = target->CreateBitmap(
      D2D1::SizeU(static_cast<UINT32>(img->width()), static_cast<UINT32>(img->height())),
      img->pixels(), static_cast<UINT32>(img->width()) * 4, props, &bmp);
  if (FAILED(hr)) return nullptr;
  return bitmaps_.emplace(img->id(), CachedBitmap{img, bmp}).first->second.bitmap.Get();
}

ComPtr<ID2D1BitmapRenderTarget> D2DRenderer::Offscreen(ID2D1RenderTarget* base, UINT w, UINT h) {
  ComPtr<ID2D1BitmapRenderTarget> t;
  auto it = free_.find({w, h});
  if (it != free_.end()) {
    t = std::move(it->second);
    // Taking the target out of the spares keeps a second clip of the same size in this frame from
    // drawing into it.
    free_.erase(it);
  } else {
    D2D1_PIXEL_FORMAT fmt =
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED);
    if (FAILED(base->CreateCompatibleRenderTarget(
            D2D1::SizeF(static_cast<float>(w), static_cast<float>(h)), D2D1::SizeU(w, h), fmt,
            D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, &t))) {
      return nullptr;
    }
    // Makes one drawing unit equal one pixel, as the visitor's layer arithmetic assumes.
    t->SetDpi(96, 96);
  }
  used_.emplace(std::make_pair(w, h), t);
  return t;
}

void D2DRenderer::EndFrame() {
  // Offscreen targets of this frame serve the next; sizes no longer drawn are let go.
  free_ = std::move(used_);
  // A moved-from container's contents are unspecified, so it is emptied explicitly.
  used_.clear();
  // The cache does not keep images alive; a bitmap goes at the end of the first frame after its
  // image is gone.
  std::erase_if(bitmaps_, [](const auto& kv) { return kv.second.image.expired(); });
}

struct OffscreenRenderer::Impl {
  ComPtr<IWICImagingFactory> wic;
  ComPtr<IWICBitmap> bitmap;
  ComPtr<ID2D1RenderTarget> target;
  D2DRenderer renderer;
  int width = 0, height = 0;

  // A drawing target of the size, kept while the size stays; false when none can be made.
  bool Target(int w, int h) {
    // The size alone is not enough: after a failed draw the target is null while width and height
    // still match.
    if (target && w == width && h == height) return true;
    // The renderer's resources belong to the old target, so they are released first.
    renderer.Reset();
    target.Reset();
    bitmap.Reset();
    auto factory = D2DFactory();
    if (factory.err) return false;
    // WIC is a COM component, so COM must be initialised on this thread before its factory is
    // created.
    win::EnsureCom();
    if (!wic && FAILED(win::CreateWicFactory(IID_PPV_ARGS(&wic)))) {
      return false;
    }
    if (FAILED(wic->CreateBitmap(static_cast<UINT>(w), static_cast<UINT>(h),
                                 GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &bitmap))) {
      return false;
    }
    // The pixel format has to agree with the bitmap's premultiplied BGRA.
    D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
    if (FAILED(factory.value->CreateWicBitmapRenderTarget(bitmap.Get(), props, &target))) {
      bitmap.Reset();
      return false;
    }
    width = w;
    height = h;
    return true;
  }
};

OffscreenRenderer::OffscreenRenderer() : impl_(std::make_unique<Impl>()) {}
OffscreenRenderer::~OffscreenRenderer() = default;

Surface OffscreenRenderer::Render(const Ops& ops, int width, int height, Color background) {
  Surface out(width, height);
  if (out.width() == 0 || out.height() == 0) return out;
  Impl& im = *impl_;
  if (!im.Target(width, height)) return out;
  HRESULT hr = im.renderer.Draw(im.target.Get(), ops, background);
  if (FAILED(hr)) {
    // Brush, bitmaps and layers were made from the failed target and cannot be carried over to its
    // replacement.
    im.renderer.Reset();
    im.target.Reset();  // made again for the next frame
    return out;
  }
  WICRect all{0, 0, width, height};
  // The lock is released on return, which must happen before the next frame draws into the bitmap.
  ComPtr<IWICBitmapLock> lock;
  if (FAILED(im.bitmap->Lock(&all, WICBitmapLockRead, &lock))) return out;
  UINT stride = 0, size = 0;
  BYTE* data = nullptr;
  if (FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&size, &data)) || !data) {
    return out;
  }
  // Copied row by row because the bitmap's stride may exceed width * 4. The output offset counts
  // 32-bit words and the source offset counts bytes.
  for (int y = 0; y < height; ++y) {
    std::memcpy(out.data() + static_cast<size_t>(y) * width, data + static_cast<size_t>(y) * stride,
                static_cast<size_t>(width) * 4);
  }
  return out;
}

// The renderer lives for this call alone, so the target and uploads are made anew each time;
// repeated frames are cheaper through a kept OffscreenRenderer.
Surface RenderImage(const Ops& ops, int width, int height, Color background) {
  OffscreenRenderer r;
  return r.Render(ops, width, height, background);
}

}  // namespace quorvex::toolkit
