#include "internal/toolkit/ops.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvex::toolkit {

// The shift keeps origin in place: with origin.x = 10 and factor.x = 2 it is 10 - 20 = -10, so x =
// 10 maps to 20 - 10 = 10.
Affine Affine::Scale(PointF origin, PointF factor) {
  return {factor.x, 0, 0, factor.y, origin.x - origin.x * factor.x, origin.y - origin.y * factor.y};
}

Affine Affine::Rotate(PointF origin, float radians) {
  float s = std::sin(radians), c = std::cos(radians);
  // Translate origin to 0, rotate, translate back.
  return {
      c, s, -s, c, origin.x - c * origin.x + s * origin.y, origin.y - s * origin.x - c * origin.y};
}

// The result applies this transform first and n second. Swapping them changes the outcome once a
// scale or rotation is involved: an offset of 5 followed by a scale of 2 shifts by 10, the reverse
// by 5.
Affine Affine::Then(const Affine& n) const {
  return {n.a * a + n.c * b, n.b * a + n.d * b,       n.a * c + n.c * d,
          n.b * c + n.d * d, n.a * e + n.c * f + n.e, n.b * e + n.d * f + n.f};
}

// A rotation can turn any corner into an extreme, so all four are mapped and the box grows from
// the first to hold the rest.
RectF Bounds(const Affine& t, RectF r) {
  PointF c[4] = {t.Apply(r.min), t.Apply({r.max.x, r.min.y}), t.Apply(r.max),
                 t.Apply({r.min.x, r.max.y})};
  RectF b{c[0], c[0]};
  for (const PointF& p : c) {
    b.min.x = std::min(b.min.x, p.x);
    b.min.y = std::min(b.min.y, p.y);
    b.max.x = std::max(b.max.x, p.x);
    b.max.y = std::max(b.max.y, p.y);
  }
  return b;
}

RectF Intersect(RectF a, RectF b) {
  RectF r{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
          {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
  // Rectangles that don't overlap would give max below min; collapsing to zero size keeps the
  // result well formed. Spans 0 to 10 and 20 to 30 give 20 to 20.
  if (r.max.x < r.min.x) r.max.x = r.min.x;
  if (r.max.y < r.min.y) r.max.y = r.min.y;
  return r;
}

Path& Path::MoveTo(PointF p) {
  cmds_.push_back({Verb::kMove, {p, {}, {}}});
  has_point_ = true;
  return *this;
}

Path& Path::LineTo(PointF p) {
  // Without a current point there is nothing to draw from, so the first LineTo only sets the
  // start.
  if (!has_point_) return MoveTo(p);
  cmds_.push_back({Verb::kLine, {p, {}, {}}});
  return *this;
}

Path& Path::QuadTo(PointF ctrl, PointF to) {
  // With no current point the curve starts at its own control point.
  if (!has_point_) MoveTo(ctrl);
  cmds_.push_back({Verb::kQuad, {ctrl, to, {}}});
  return *this;
}

Path& Path::CubicTo(PointF c1, PointF c2, PointF to) {
  if (!has_point_) MoveTo(c1);
  cmds_.push_back({Verb::kCubic, {c1, c2, to}});
  return *this;
}

Path& Path::Arc(PointF centre, float radius, float start, float sweep) {
  // The arc is packed into the three point slots: centre, radius in x, then start and sweep. No
  // move is added, but a LineTo after it appends a line.
  cmds_.push_back({Verb::kArc, {centre, {radius, 0}, {start, sweep}}});
  has_point_ = true;
  return *this;
}

Path& Path::Close() {
  cmds_.push_back({Verb::kClose, {}});
  return *this;
}

namespace {

Ops::Op Make(Ops::Kind k) {
  Ops::Op op;
  op.kind = k;
  return op;
}

}  // namespace

// The side lists must be cleared together with ops_, since ops hold indexes into them.
void Ops::Reset() {
  ops_.clear();
  path_cmds_.clear();
  images_.clear();
  texts_.clear();
  sems_.clear();
}

// Returns where the path's commands start. Callers take the list's size right afterwards as the
// exclusive end, so no other path may be added in between.
uint32_t Ops::AddPath(const Path& p) {
  uint32_t begin = static_cast<uint32_t>(path_cmds_.size());
  path_cmds_.insert(path_cmds_.end(), p.cmds().begin(), p.cmds().end());
  return begin;
}

void Ops::Paint(Color c) {
  Op op = Make(Kind::kPaint);
  op.color = c;
  ops_.push_back(op);
}

void Ops::FillPath(const Path& p, Color c) {
  Op op = Make(Kind::kFillPath);
  op.color = c;
  op.begin = AddPath(p);
  op.end = static_cast<uint32_t>(path_cmds_.size());
  ops_.push_back(op);
}

void Ops::StrokePath(const Path& p, float width, Color c) {
  Op op = Make(Kind::kStrokePath);
  op.color = c;
  op.width = width;
  op.begin = AddPath(p);
  op.end = static_cast<uint32_t>(path_cmds_.size());
  ops_.push_back(op);
}

void Ops::FillRRect(RectF r, Radii radii, Color c) {
  Op op = Make(Kind::kFillRRect);
  op.rect = r;
  op.radii = radii;
  op.color = c;
  ops_.push_back(op);
}

void Ops::StrokeRRect(RectF r, Radii radii, float width, Color c) {
  Op op = Make(Kind::kStrokeRRect);
  op.rect = r;
  op.radii = radii;
  op.width = width;
  op.color = c;
  ops_.push_back(op);
}

void Ops::FillEllipse(RectF r, Color c) {
  Op op = Make(Kind::kFillEllipse);
  op.rect = r;
  op.color = c;
  ops_.push_back(op);
}

void Ops::Image(std::shared_ptr<const ImageData> image, RectF dest, uint8_t alpha) {
  // A null image adds neither an op nor an entry.
  if (!image) return;
  Op op = Make(Kind::kImage);
  op.rect = dest;
  op.color = Color{255, 255, 255, alpha};
  op.begin = static_cast<uint32_t>(images_.size());
  images_.push_back(std::move(image));
  ops_.push_back(op);
}

void Ops::Text(std::shared_ptr<const TextLayout> layout, PointF origin, Color c) {
  if (!layout) return;
  Op op = Make(Kind::kText);
  // Only the origin is stored; both corners of rect hold it.
  op.rect = {origin, origin};
  op.color = c;
  op.begin = static_cast<uint32_t>(texts_.size());
  texts_.push_back(std::move(layout));
  ops_.push_back(op);
}

void Ops::PushClip(RectF r) {
  Op op = Make(Kind::kPushClipRect);
  op.rect = r;
  ops_.push_back(op);
}

void Ops::PushClip(RectF r, Radii radii) {
  Op op = Make(Kind::kPushClipRRect);
  op.rect = r;
  op.radii = radii;
  ops_.push_back(op);
}

void Ops::PopClip() {
  ops_.push_back(Make(Kind::kPopClip));
}

void Ops::PushTransform(const Affine& t) {
  Op op = Make(Kind::kPushTransform);
  op.tf = t;
  ops_.push_back(op);
}

void Ops::PopTransform() {
  ops_.push_back(Make(Kind::kPopTransform));
}

void Ops::Area(Rect r, const void* tag, AreaKind kind, bool focusable, bool cancel) {
  Op op = Make(Kind::kArea);
  op.rect = ToF(r);
  op.tag = tag;
  op.area = kind;
  op.focusable = focusable;
  op.cancel = cancel;
  ops_.push_back(op);
}

void Ops::BeginFocusScope(uint64_t id, bool modal) {
  Op op = Make(Kind::kArea);
  op.tag = reinterpret_cast<const void*>(static_cast<uintptr_t>(id));
  op.area = AreaKind::kScope;
  op.focusable = modal;
  ops_.push_back(op);
}

void Ops::EndFocusScope() {
  Op op = Make(Kind::kArea);
  op.area = AreaKind::kScopeEnd;
  ops_.push_back(op);
}

void Ops::CursorArea(Rect r, Cursor c) {
  Op op = Make(Kind::kCursor);
  op.rect = ToF(r);
  op.cursor = c;
  ops_.push_back(op);
}

void Ops::Invalidate(std::optional<int64_t> at_ns) {
  Op op = Make(Kind::kInvalidate);
  // 0 means as soon as possible, and InvalidateScan reads an explicit 0 the same way.
  op.at_ns = at_ns.value_or(0);
  ops_.push_back(op);
}

uint32_t Ops::PushNode(const Semantics& s, const void* tag, Rect r) {
  if (!semantics_) return 0;
  Op op = Make(Kind::kNode);
  op.begin = static_cast<uint32_t>(sems_.size());
  sems_.push_back(s);
  op.tag = tag;
  op.rect = ToF(r);
  ops_.push_back(op);
  // The handle is the op's index, which stays valid while ops are appended, so SetNodeBounds can
  // fill in the bounds once the content has been laid out.
  return static_cast<uint32_t>(ops_.size() - 1);
}

void Ops::SetNodeBounds(uint32_t handle, Rect r) {
  // With semantics off PushNode returns 0, which may be the index of some other op; the kind check
  // keeps that op's rect from being overwritten.
  if (!semantics_ || handle >= ops_.size() || ops_[handle].kind != Kind::kNode) return;
  ops_[handle].rect = ToF(r);
}

void Ops::PopNode() {
  // Skipped under the same condition as in PushNode, so starts and ends stay paired.
  if (semantics_) ops_.push_back(Make(Kind::kNodeEnd));
}

void Ops::Describe(const Semantics& s) {
  if (!semantics_) return;
  Op op = Make(Kind::kDescribe);
  op.begin = static_cast<uint32_t>(sems_.size());
  sems_.push_back(s);
  ops_.push_back(op);
}

void Ops::CopyForTree(const Op& op) {
  if (!semantics_) return;
  switch (op.kind) {
    case Kind::kNode:
    case Kind::kNodeEnd:
    case Kind::kDescribe:
    case Kind::kNodeText:
      ops_.push_back(op);
      break;
    // Text is kept for the tree under another kind, with its other fields unchanged; other drawing
    // ops are dropped.
    case Kind::kText: {
      Op t = op;
      t.kind = Kind::kNodeText;
      ops_.push_back(t);
      break;
    }
    default:
      break;
  }
}

Ops::Recording Ops::Record() {
  Recording r{static_cast<uint32_t>(ops_.size())};
  // The marker holds the recording's place; its end is not known until Stop fills it in.
  ops_.push_back(Make(Kind::kMacro));
  return r;
}

Ops::Macro Ops::Stop(Recording r) {
  uint32_t end = static_cast<uint32_t>(ops_.size());
  ops_[r.at].end = end;
  // The range leaves out the marker and the end index, so an empty recording has begin equal to
  // end and Replay skips it. An inner recording must be stopped before the outer one, or the outer
  // range would not cover it.
  return Macro{r.at + 1, end};
}

void Ops::Replay(const Macro& m, Point offset) {
  if (m.begin >= m.end) return;
  Op op = Make(Kind::kCall);
  op.begin = m.begin;
  op.end = m.end;
  op.tf = Affine::Offset({float(offset.x), float(offset.y)});
  // The call goes in after the range it names, so a walk follows calls only to earlier ops and the
  // recursion ends. One macro can be replayed several times.
  ops_.push_back(op);
}

namespace {

void WalkRange(const Ops& ops, uint32_t begin, uint32_t end, Affine tf, OpVisitor& v) {
  const auto& list = ops.ops();
  // Each range has its own stack and its own copy of tf, so a push left open inside a recording
  // doesn't leak into the caller.
  std::vector<Affine> stack;
  for (uint32_t i = begin; i < end && i < list.size(); ++i) {
    const Ops::Op& op = list[i];
    switch (op.kind) {
      case Ops::Kind::kMacro:
        // Recorded ops draw only where they are replayed.
        if (op.end > i) i = op.end - 1;
        break;
      case Ops::Kind::kCall:
        // The replay offset applies first, then the transform around the call: offset 3 inside
        // offset 10 lands at 13.
        WalkRange(ops, op.begin, op.end, op.tf.Then(tf), v);
        break;
      case Ops::Kind::kPushTransform:
        stack.push_back(tf);
        tf = op.tf.Then(tf);
        v.Visit(op, tf);
        break;
      case Ops::Kind::kPopTransform:
        // A pop without a push in this range leaves tf as it is.
        if (!stack.empty()) {
          tf = stack.back();
          stack.pop_back();
        }
        v.Visit(op, tf);
        break;
      default:
        // Clip ops pass through here too; applying them is up to the visitor.
        v.Visit(op, tf);
    }
  }
}

}  // namespace

void Walk(const Ops& ops, OpVisitor& v) {
  WalkRange(ops, 0, static_cast<uint32_t>(ops.ops().size()), Affine{}, v);
}

void Walk(const Ops& ops, const Ops::Macro& m, OpVisitor& v) {
  // Starts from the identity, so positions are in the recording's own coordinates, without a
  // replay offset.
  WalkRange(ops, m.begin, m.end, Affine{}, v);
}

namespace {

class InvalidateScan : public OpVisitor {
 public:
  explicit InvalidateScan(int64_t now) : now_(now) {}
  void Visit(const Ops::Op& op, const Affine&) override {
    if (op.kind != Ops::Kind::kInvalidate) return;
    // Due requests set now, and later ones keep the earliest time, with 0 read as none yet. At
    // now_ = 100, requests for 300, 200 and 50 leave at_ns = 200 and now = true.
    if (op.at_ns == 0 || op.at_ns <= now_) {
      req.now = true;
    } else if (req.at_ns == 0 || op.at_ns < req.at_ns) {
      req.at_ns = op.at_ns;
    }
  }
  FrameRequest req;

 private:
  int64_t now_;
};

}  // namespace

FrameRequest NextFrame(const Ops& ops, std::chrono::steady_clock::time_point frame_time) {
  // Requests are compared as nanoseconds since the steady clock's epoch, so at_ns must be counted
  // the same way. Because the scan uses Walk, a request inside a recording counts only if that
  // recording is replayed.
  InvalidateScan scan(
      std::chrono::duration_cast<std::chrono::nanoseconds>(frame_time.time_since_epoch()).count());
  Walk(ops, scan);
  return scan.req;
}

}  // namespace quorvex::toolkit
