// Ops: the append-only display list one frame draws into.
//
// Drawing, clipping, transforms and input areas are all ops, in paint order (later ops are
// on top). Coordinates are pixels in the space of the innermost pushed transform. Pushes
// and pops must balance within a frame and within every recording.
//
// Recording: Record() starts capturing; Stop() ends it and gives a Macro, the captured range.
// Ops inside a macro are not drawn where they were recorded; Replay(macro, offset) draws
// them (and registers their input areas) shifted by offset, as often as needed. This is how
// a parent measures a child before it knows where to place it. Macros stay valid until the
// list is Reset.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "internal/toolkit/color.h"
#include "internal/toolkit/geom.h"
#include "internal/toolkit/semantics.h"

namespace quorvex::toolkit {

class TextLayout;
class ImageData;

// x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  static Affine Offset(PointF p) { return {1, 0, 0, 1, p.x, p.y}; }
  static Affine Scale(PointF origin, PointF factor);
  static Affine Rotate(PointF origin, float radians);
  Affine Then(const Affine& next) const;  // this first, then next
  PointF Apply(PointF p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  bool IsOffset() const { return a == 1 && b == 0 && c == 0 && d == 1; }
  friend bool operator==(const Affine&, const Affine&) = default;
};

// The axis-aligned box around r once t is applied.
RectF Bounds(const Affine& t, RectF r);
// What a and b share; an empty box at the nearer corner when they do not meet.
RectF Intersect(RectF a, RectF b);

// Corner radii of a rounded rectangle, in pixels. Each is limited to half the shorter side
// when drawn.
struct Radii {
  float tl = 0, tr = 0, br = 0, bl = 0;
  static Radii All(float r) { return {r, r, r, r}; }
};

enum class Cursor { kDefault, kHand };

// What an input area takes: clicks (press+release, hover, focus), scrolling (wheel, drag),
// or nothing (it only shields the areas beneath from the pointer).
// kFocus: a stop for the keyboard's focus that the pointer passes through (a text to read).
// kScope and kScopeEnd bracket a focus scope (Ops::BeginFocusScope): no rectangle, no pointer.
enum class AreaKind { kClick, kScroll, kBlock, kFocus, kScope, kScopeEnd };

// A path of line segments, circular arcs and Bézier curves, built in pixels.
class Path {
 public:
  Path& MoveTo(PointF p);
  Path& LineTo(PointF p);
  Path& QuadTo(PointF ctrl, PointF to);
  Path& CubicTo(PointF c1, PointF c2, PointF to);
  // Circular arc around centre from angle start, sweeping sweep radians; positive sweeps
  // turn clockwise on screen (y grows downward). Starts with a line from the current point
  // to the arc's start, or a move when the path has no current point.
  Path& Arc(PointF centre, float radius, float start, float sweep);
  Path& Close();
  bool empty() const { return cmds_.empty(); }

  enum class Verb : uint8_t { kMove, kLine, kQuad, kCubic, kArc, kClose };
  struct Cmd {
    Verb verb;
    PointF p[3];  // arc: p[0] centre, p[1] = {radius, 0}, p[2] = {start, sweep}
  };
  const std::vector<Cmd>& cmds() const { return cmds_; }

 private:
  std::vector<Cmd> cmds_;
  bool has_point_ = false;
};

class Ops {
 public:
  enum class Kind : uint8_t {
    kPaint,  // fills the whole current clip
    kFillPath,
    kStrokePath,
    kFillRRect,
    kStrokeRRect,  // stroke centred on the outline
    kFillEllipse,
    kImage,
    kText,
    kPushClipRect,
    kPushClipRRect,
    kPopClip,
    kPushTransform,
    kPopTransform,
    kArea,        // input area (hit testing)
    kCursor,      // cursor shown over a rectangle
    kInvalidate,  // asks for another frame, now or at a time
    kMacro,       // start of a recorded range; drawing skips to its end
    kCall,        // replay of a recorded range
    kNode,        // opens a semantic node (semantics.h); rect: bounds, tag: its state
    kNodeEnd,     // closes the innermost open node
    kDescribe,    // adds to the innermost open node
    kNodeText,    // a text for the tree only (content not drawn); begin: text index
  };
  struct Op {
    Kind kind = Kind::kPaint;
    Color color{};
    float width = 0;  // stroke width
    RectF rect{};     // shapes, clips, images, areas, cursors; text: origin in rect.min
    Radii radii{};
    Affine tf{};                  // transform; call: offset
    uint32_t begin = 0, end = 0;  // path cmds, macro and call ranges; image/text/semantics index
    const void* tag = nullptr;    // area owner
    AreaKind area = AreaKind::kClick;
    Cursor cursor = Cursor::kDefault;
    bool focusable = false;
    bool cancel = false;  // area: Escape clicks it
    int64_t at_ns = 0;    // invalidate: steady_clock time in ns, 0 = at once
  };

  struct Macro {
    uint32_t begin = 0, end = 0;  // ops [begin, end)
  };
  struct Recording {
    uint32_t at = 0;
  };

  void Reset();

  // Drawing.
  void Paint(Color c);
  void FillPath(const Path& p, Color c);
  void StrokePath(const Path& p, float width, Color c);
  void FillRRect(RectF r, Radii radii, Color c);
  void StrokeRRect(RectF r, Radii radii, float width, Color c);
  void FillEllipse(RectF r, Color c);
  // Paints the image scaled into dest with bilinear filtering; alpha scales its opacity.
  void Image(std::shared_ptr<const ImageData> image, RectF dest, uint8_t alpha = 255);
  // Draws a shaped text with its top-left corner at origin.
  void Text(std::shared_ptr<const TextLayout> layout, PointF origin, Color c);

  // State.
  void PushClip(RectF r);
  void PushClip(RectF r, Radii radii);
  void PopClip();
  void PushTransform(const Affine& t);
  void PushOffset(Point p) { PushTransform(Affine::Offset({float(p.x), float(p.y)})); }
  void PopTransform();

  // Input and frames.
  void Area(Rect r, const void* tag, AreaKind kind, bool focusable = false, bool cancel = false);
  // Brackets the areas of a focus scope (a screen, or a modal dialog over it) for the input
  // router (input.h), which moves the keyboard focus into a scope that appears; id tells
  // one scope from another from frame to frame (non-zero).
  void BeginFocusScope(uint64_t id, bool modal);
  void EndFocusScope();
  void CursorArea(Rect r, Cursor c);
  void Invalidate(std::optional<int64_t> at_ns = std::nullopt);

  // Semantics (semantics.h), kept only while switched on: otherwise these calls do nothing,
  // so widgets test semantics() before they build texts for them. The switch outlives Reset.
  void SetSemantics(bool on) { semantics_ = on; }
  bool semantics() const { return semantics_; }
  // Opens a node over r in the current space, keyed by the interaction state tag when it has
  // one; gives a handle for SetNodeBounds (when the size is known only after the content).
  uint32_t PushNode(const Semantics& s, const void* tag, Rect r);
  void SetNodeBounds(uint32_t handle, Rect r);
  void PopNode();
  void Describe(const Semantics& s);
  // Adds a copy of a semantic op or, for a text op, its text for the tree only: for content
  // that is laid out yet not drawn (a list's elements scrolled out of view).
  void CopyForTree(const Op& op);
  const Semantics& semantic(uint32_t i) const { return sems_[i]; }

  // Recording.
  Recording Record();
  Macro Stop(Recording r);
  void Replay(const Macro& m, Point offset);

  const std::vector<Op>& ops() const { return ops_; }
  const std::vector<Path::Cmd>& path_cmds() const { return path_cmds_; }
  const std::shared_ptr<const ImageData>& image(uint32_t i) const { return images_[i]; }
  const std::shared_ptr<const TextLayout>& text(uint32_t i) const { return texts_[i]; }

 private:
  uint32_t AddPath(const Path& p);
  std::vector<Op> ops_;
  std::vector<Path::Cmd> path_cmds_;
  std::vector<std::shared_ptr<const ImageData>> images_;
  std::vector<std::shared_ptr<const TextLayout>> texts_;
  std::vector<Semantics> sems_;
  bool semantics_ = false;
};

// Visits the ops of a frame in paint order with macros skipped and calls expanded; each op
// comes with the transform from its space to the frame's pixels. Used by the renderers and
// the input router.
class OpVisitor {
 public:
  virtual ~OpVisitor() = default;
  virtual void Visit(const Ops::Op& op, const Affine& to_frame) = 0;
};
void Walk(const Ops& ops, OpVisitor& v);
// The same over one recorded range, as replaying it at the origin would draw it.
void Walk(const Ops& ops, const Ops::Macro& m, OpVisitor& v);

// What a drawn frame asked for: another frame at once, and/or one at a later time
// (steady_clock ns; 0 = none).
struct FrameRequest {
  bool now = false;
  int64_t at_ns = 0;
};
FrameRequest NextFrame(const Ops& ops, std::chrono::steady_clock::time_point frame_time);

// RAII helpers for balanced pushes.
class ScopedOffset {
 public:
  ScopedOffset(Ops& ops, Point p) : ops_(ops) { ops_.PushOffset(p); }
  ~ScopedOffset() { ops_.PopTransform(); }
  ScopedOffset(const ScopedOffset&) = delete;
  ScopedOffset& operator=(const ScopedOffset&) = delete;

 private:
  Ops& ops_;
};

class ScopedClip {
 public:
  ScopedClip(Ops& ops, RectF r) : ops_(ops) { ops_.PushClip(r); }
  ScopedClip(Ops& ops, RectF r, Radii radii) : ops_(ops) { ops_.PushClip(r, radii); }
  ~ScopedClip() { ops_.PopClip(); }
  ScopedClip(const ScopedClip&) = delete;
  ScopedClip& operator=(const ScopedClip&) = delete;

 private:
  Ops& ops_;
};

inline RectF ToF(Rect r) {
  return {{float(r.min.x), float(r.min.y)}, {float(r.max.x), float(r.max.y)}};
}

}  // namespace quorvex::toolkit
