#include "internal/toolkit/render_cairo.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "internal/toolkit/image.h"
#include "internal/toolkit/render.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/text_pango.h"

namespace quorvex::toolkit {

namespace {

void SetColor(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void SetMatrix(cairo_t* cr, const Affine& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.e, t.f);
  cairo_set_matrix(cr, &m);
}

void PathOf(cairo_t* cr, const Ops& ops, const Ops::Op& op) {
  cairo_new_path(cr);
  const auto& cmds = ops.path_cmds();
  for (uint32_t i = op.begin; i < op.end; ++i) {
    const Path::Cmd& c = cmds[i];
    switch (c.verb) {
      case Path::Verb::kMove:
        cairo_move_to(cr, c.p[0].x, c.p[0].y);
        break;
      case Path::Verb::kLine:
        cairo_line_to(cr, c.p[0].x, c.p[0].y);
        break;
      case Path::Verb::kQuad: {
        double x0, y0;
        cairo_get_current_point(cr, &x0, &y0);
        // The cubic with the same curve: control points 2/3 of the way to the quad's.
        double x1 = x0 + 2.0 / 3 * (c.p[0].x - x0), y1 = y0 + 2.0 / 3 * (c.p[0].y - y0);
        double x2 = c.p[1].x + 2.0 / 3 * (c.p[0].x - c.p[1].x);
        double y2 = c.p[1].y + 2.0 / 3 * (c.p[0].y - c.p[1].y);
        cairo_curve_to(cr, x1, y1, x2, y2, c.p[1].x, c.p[1].y);
        break;
      }
      case Path::Verb::kCubic:
        cairo_curve_to(cr, c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
        break;
      case Path::Verb::kArc: {
        double r = c.p[1].x, a0 = c.p[2].x, sweep = c.p[2].y;
        if (sweep >= 0) {
          cairo_arc(cr, c.p[0].x, c.p[0].y, r, a0, a0 + sweep);
        } else {
          cairo_arc_negative(cr, c.p[0].x, c.p[0].y, r, a0, a0 + sweep);
        }
        break;
      }
      case Path::Verb::kClose:
        cairo_close_path(cr);
        break;
    }
  }
}

void RRectPath(cairo_t* cr, RectF r, Radii radii) {
  const double w = r.Dx(), h = r.Dy();
  cairo_new_path(cr);
  if (w <= 0 || h <= 0) return;
  const double lim = std::min(w, h) / 2;
  auto clampr = [lim](float v) { return std::clamp<double>(v, 0, lim); };
  const double tl = clampr(radii.tl), tr = clampr(radii.tr), br = clampr(radii.br),
               bl = clampr(radii.bl);
  const double x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
  constexpr double kPi = std::numbers::pi;
  cairo_move_to(cr, x0 + tl, y0);
  cairo_line_to(cr, x1 - tr, y0);
  if (tr > 0) cairo_arc(cr, x1 - tr, y0 + tr, tr, -kPi / 2, 0);
  cairo_line_to(cr, x1, y1 - br);
  if (br > 0) cairo_arc(cr, x1 - br, y1 - br, br, 0, kPi / 2);
  cairo_line_to(cr, x0 + bl, y1);
  if (bl > 0) cairo_arc(cr, x0 + bl, y1 - bl, bl, kPi / 2, kPi);
  cairo_line_to(cr, x0, y0 + tl);
  if (tl > 0) cairo_arc(cr, x0 + tl, y0 + tl, tl, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Text is filled from its glyph outlines, so every glyph sits at its exact fractional
// position (cairo's glyph compositing rounds each glyph to a whole pixel, which spaces small
// text unevenly). Filling outlines is slow, so each layout's coverage is kept as a mask for
// the sub-pixel phase it was last drawn at; steady frames only composite the masks.
class TextMasks {
 public:
  struct Mask {
    std::weak_ptr<const TextLayout> layout;
    float fx = 0, fy = 0;  // sub-pixel phase the mask was made for
    int ox = 0, oy = 0;    // mask's top-left relative to the layout's whole-pixel origin
    cairo_surface_t* surface = nullptr;
    uint64_t used = 0;
    ~Mask() {
      if (surface) cairo_surface_destroy(surface);
    }
  };

  // The mask of layout for a layout origin at device pixel (x, y).
  const Mask* Get(const std::shared_ptr<const TextLayout>& layout, double x, double y) {
    const float fx = static_cast<float>(x - std::floor(x));
    const float fy = static_cast<float>(y - std::floor(y));
    auto& slot = masks_[layout.get()];
    if (!slot || slot->layout.owner_before(layout) || layout.owner_before(slot->layout) ||
        slot->layout.expired() || slot->fx != fx || slot->fy != fy) {
      slot = Make(layout, fx, fy);
    }
    slot->used = ++clock_;
    if (masks_.size() > kSweepAt) Sweep();
    return slot.get();
  }

 private:
  static constexpr size_t kSweepAt = 2048;

  static std::unique_ptr<Mask> Make(const std::shared_ptr<const TextLayout>& layout, float fx,
                                    float fy) {
    auto m = std::make_unique<Mask>();
    m->layout = layout;
    m->fx = fx;
    m->fy = fy;
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout->native().layout, &ink, nullptr);
    // One pixel of margin for the anti-aliased edges and the phase shift.
    m->ox = ink.x - 1;
    m->oy = ink.y - 1;
    const int w = std::max(ink.width + 3, 1), h = std::max(ink.height + 3, 1);
    m->surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(m->surface);
    cairo_move_to(cr, fx - m->ox, fy - m->oy);
    pango_cairo_layout_path(cr, layout->native().layout);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(m->surface);
    return m;
  }

  // Drops the masks of layouts nobody holds any more, and the older half if still too many.
  void Sweep() {
    std::erase_if(masks_, [](const auto& kv) { return !kv.second || kv.second->layout.expired(); });
    if (masks_.size() > kSweepAt / 2) {
      const uint64_t cutoff = clock_ - kSweepAt / 2;
      std::erase_if(masks_, [cutoff](const auto& kv) { return kv.second->used < cutoff; });
    }
  }

  std::unordered_map<const TextLayout*, std::unique_ptr<Mask>> masks_;
  uint64_t clock_ = 0;
};

TextMasks& Masks() {
  // Per thread: a window renders on one thread, and cairo surfaces are not shared.
  thread_local TextMasks masks;
  return masks;
}

class CairoVisitor : public OpVisitor {
 public:
  CairoVisitor(cairo_t* cr, const Ops& ops) : cr_(cr), ops_(ops) {}
  ~CairoVisitor() override {
    while (depth_-- > 0) cairo_restore(cr_);
  }

  void Visit(const Ops::Op& op, const Affine& tf) override {
    switch (op.kind) {
      case Ops::Kind::kPaint:
        SetColor(cr_, op.color);
        cairo_paint(cr_);
        break;
      case Ops::Kind::kFillPath:
      case Ops::Kind::kStrokePath:
        SetMatrix(cr_, tf);
        PathOf(cr_, ops_, op);
        Ink(op);
        break;
      case Ops::Kind::kFillRRect:
      case Ops::Kind::kStrokeRRect:
        SetMatrix(cr_, tf);
        RRectPath(cr_, op.rect, op.radii);
        Ink(op);
        break;
      case Ops::Kind::kFillEllipse: {
        if (op.rect.Dx() <= 0 || op.rect.Dy() <= 0) break;
        Affine e{op.rect.Dx() / 2,
                 0,
                 0,
                 op.rect.Dy() / 2,
                 (op.rect.min.x + op.rect.max.x) / 2,
                 (op.rect.min.y + op.rect.max.y) / 2};
        SetMatrix(cr_, e.Then(tf));
        cairo_new_path(cr_);
        cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
        SetMatrix(cr_, tf);
        SetColor(cr_, op.color);
        cairo_fill(cr_);
        break;
      }
      case Ops::Kind::kImage:
        DrawImage(op, tf);
        break;
      case Ops::Kind::kText: {
        const auto& layout = ops_.text(op.begin);
        SetMatrix(cr_, tf);
        DrawText(layout, op.rect.min, op.color, tf);
        break;
      }
      case Ops::Kind::kPushClipRect:
      case Ops::Kind::kPushClipRRect:
        cairo_save(cr_);
        ++depth_;
        SetMatrix(cr_, tf);
        if (op.kind == Ops::Kind::kPushClipRect) {
          cairo_new_path(cr_);
          cairo_rectangle(cr_, op.rect.min.x, op.rect.min.y, op.rect.Dx(), op.rect.Dy());
        } else {
          RRectPath(cr_, op.rect, op.radii);
        }
        cairo_clip(cr_);
        break;
      case Ops::Kind::kPopClip:
        if (depth_ > 0) {
          cairo_restore(cr_);
          --depth_;
        }
        break;
      default:
        break;
    }
  }

 private:
  // Strokes the current path at the op's width for the stroke kinds, fills it otherwise.
  void Ink(const Ops::Op& op) {
    SetColor(cr_, op.color);
    if (op.kind == Ops::Kind::kStrokePath || op.kind == Ops::Kind::kStrokeRRect) {
      cairo_set_line_width(cr_, op.width);
      cairo_stroke(cr_);
    } else {
      cairo_fill(cr_);
    }
  }

  void DrawText(const std::shared_ptr<const TextLayout>& layout, PointF origin, Color color,
                const Affine& tf) {
    SetColor(cr_, color);
    if (!tf.IsOffset()) {
      // Scaled or turned text is rare; its outlines are filled directly.
      SetMatrix(cr_, tf);
      cairo_move_to(cr_, origin.x, origin.y);
      pango_cairo_layout_path(cr_, layout->native().layout);
      cairo_fill(cr_);
      return;
    }
    const double x = double(origin.x) + tf.e, y = double(origin.y) + tf.f;
    const TextMasks::Mask* m = Masks().Get(layout, x, y);
    cairo_identity_matrix(cr_);
    cairo_mask_surface(cr_, m->surface, std::floor(x) + m->ox, std::floor(y) + m->oy);
  }

  void DrawImage(const Ops::Op& op, const Affine& tf) {
    const auto& img = ops_.image(op.begin);
    if (!img || img->width() <= 0 || img->height() <= 0) return;
    if (op.rect.Dx() <= 0 || op.rect.Dy() <= 0) return;
    cairo_save(cr_);
    Affine place{op.rect.Dx() / img->width(),
                 0,
                 0,
                 op.rect.Dy() / img->height(),
                 op.rect.min.x,
                 op.rect.min.y};
    SetMatrix(cr_, place.Then(tf));
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, img->width(), img->height());
    cairo_clip(cr_);
    // The pixels are only read: cairo takes a mutable pointer for every image surface.
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(img->pixels())), CAIRO_FORMAT_ARGB32,
        img->width(), img->height(), img->width() * 4);
    cairo_set_source_surface(cr_, src, 0, 0);
    cairo_pattern_t* p = cairo_get_source(cr_);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    // Pad so the image's own edges stay crisp; the clip above bounds it.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr_, op.color.a / 255.0);
    cairo_surface_destroy(src);
    cairo_restore(cr_);
  }

  cairo_t* cr_;
  const Ops& ops_;
  int depth_ = 0;
};

}  // namespace

void Render(cairo_t* cr, const Ops& ops, Color background) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetColor(cr, background);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_save(cr);
  {
    CairoVisitor v(cr, ops);
    Walk(ops, v);
  }
  cairo_restore(cr);
}

namespace {

// A cairo image surface over a Surface's pixels (not owned).
cairo_surface_t* Wrap(const Surface& s) {
  return cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(s.data())), CAIRO_FORMAT_ARGB32,
      s.width(), s.height(), s.width() * 4);
}

}  // namespace

Error Surface::WritePNG(const std::string& path) const {
  if (width() <= 0 || height() <= 0) return Error("write " + path + ": no image");
  cairo_surface_t* cs = Wrap(*this);
  cairo_status_t st = cairo_surface_write_to_png(cs, path.c_str());
  cairo_surface_destroy(cs);
  if (st != CAIRO_STATUS_SUCCESS) {
    return Error("write " + path + ": " + cairo_status_to_string(st));
  }
  return {};
}

// cairo keeps nothing between frames that is worth holding on to.
struct OffscreenRenderer::Impl {};
OffscreenRenderer::OffscreenRenderer() = default;
OffscreenRenderer::~OffscreenRenderer() = default;

Surface OffscreenRenderer::Render(const Ops& ops, int width, int height, Color background) {
  return RenderImage(ops, width, height, background);
}

Surface RenderImage(const Ops& ops, int width, int height, Color background) {
  Surface s(width, height);
  if (s.width() == 0 || s.height() == 0) return s;
  cairo_surface_t* cs = Wrap(s);
  cairo_t* cr = cairo_create(cs);
  Render(cr, ops, background);
  cairo_destroy(cr);
  cairo_surface_flush(cs);
  cairo_surface_destroy(cs);
  return s;
}

}  // namespace quorvex::toolkit
