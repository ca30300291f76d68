/*
 * Sizes and places widgets in rows, columns, stacks, insets and alignment boxes, in whole pixels.
 * A parent passes down a copy of its Context with the constraints for the child, gets Dimensions
 * back and picks the child's position. Where that position depends on sizes not yet known, the
 * child's ops are recorded into a macro first and replayed at an offset later, so paint order
 * follows the replays, not the measuring. Baselines are distances up from the bottom edge, so a
 * parent that adds space below a child adds it to the baseline too. The containers need ctx.ops to
 * be set.
 */
#include "internal/toolkit/layout.h"

#include <algorithm>
#include <cmath>

namespace quorvex::toolkit {

namespace {

// A scale of 0 counts as 1, so a context without a scale works in plain pixels. Halves round away
// from zero: 3 at scale 1.5 is 4.5 and gives 5.
int RoundPx(float v, float scale) {
  if (scale == 0) scale = 1;
  return static_cast<int>(std::lround(static_cast<double>(v) * scale));
}

// Main/cross views of a point for an axis.
int Main(Axis a, Point p) {
  return a == Axis::kHorizontal ? p.x : p.y;
}
int Cross(Axis a, Point p) {
  return a == Axis::kHorizontal ? p.y : p.x;
}
Point FromAxes(Axis a, int main, int cross) {
  return a == Axis::kHorizontal ? Point{main, cross} : Point{cross, main};
}
Constraints AxisConstraints(Axis a, int main_min, int main_max, int cross_min, int cross_max) {
  return {FromAxes(a, main_min, cross_min), FromAxes(a, main_max, cross_max)};
}

}  // namespace

// Min wins when the limits cross, which also keeps std::clamp defined, as it needs low <= high:
// with min 50 and max 30, 40 becomes 50.
Point Constraints::Constrain(Point s) const {
  return {std::clamp(s.x, min.x, std::max(min.x, max.x)),
          std::clamp(s.y, min.y, std::max(min.y, max.y))};
}

int Context::Dp(float v) const {
  return RoundPx(v, pxPerDp);
}
int Context::Sp(float v) const {
  return RoundPx(v, pxPerSp);
}
// Left unrounded, for values such as text sizes that need not fall on whole pixels.
float Context::DpF(float v) const {
  return v * (pxPerDp == 0 ? 1 : pxPerDp);
}
float Context::SpF(float v) const {
  return v * (pxPerSp == 0 ? 1 : pxPerSp);
}

// Works on a copy: siblings laid out with the original context still take input, while contexts
// copied from this one inherit noInput.
Context Context::Disabled() const {
  Context c = *this;
  c.noInput = true;
  return c;
}

void Context::Invalidate() const {
  if (ops) ops->Invalidate();
}

void Context::InvalidateAfter(std::chrono::nanoseconds delay) const {
  if (!ops) return;
  // Counted from the context's now rather than a fresh clock reading, and passed on as an absolute
  // time.
  auto at = now + delay;
  ops->Invalidate(
      std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
}

void Context::SetCursor(Cursor c) const {
  if (!InputEnabled() || !ops) return;
  // With a slot set, the cursor goes to the slot's owner and no cursor area is recorded here.
  if (cursor_slot_) {
    *cursor_slot_ = c;
    return;
  }
  // The widget's final size is not known yet, so the area covers the largest size it may take.
  ops->CursorArea({{0, 0}, constraints.max}, c);
}

Recorded Measure(Context& ctx, const Widget& w) {
  return Measure(ctx, ctx.constraints, w);
}

Recorded Measure(Context& ctx, Constraints c, const Widget& w) {
  Context child = ctx;
  child.constraints = c;
  // What w draws between Record and Stop goes into the macro; the caller decides where and when it
  // appears by replaying it.
  auto rec = ctx.ops->Record();
  Dimensions d = w(child);
  return {d, ctx.ops->Stop(rec)};
}

// ---- Flex ----

namespace {

// Free main-axis space as the spacing spends it: before the first child, after each child
// but the last, and after the last. Integer shares, so a remainder may go unspent.
struct Gaps {
  int lead = 0, between = 0, trail = 0;
};
// For 10 px and 3 children, kEvenly gives 2 in all four gaps, kAround 1 at the ends and 3 between,
// and kBetween 5 between. Pixels lost to the division are made up by the final Constrain in
// FlexLayout. A single child under kBetween stays at the start.
Gaps SpreadSpace(Spacing s, int space, int count) {
  switch (s) {
    case Spacing::kEnd:
      return {0, 0, space};
    case Spacing::kStart:
      return {space, 0, 0};
    case Spacing::kSides:
      return {space / 2, 0, space / 2};
    case Spacing::kEvenly:
      return {space / (1 + count), space / (1 + count), space / (1 + count)};
    case Spacing::kAround:
      if (count == 0) return {};
      return {space / (count * 2), space / count, space / (count * 2)};
    case Spacing::kBetween:
      return {0, count > 1 ? space / (count - 1) : 0, 0};
  }
  return {};
}

struct Laid {
  Dimensions dims;
  Ops::Macro macro;
};

// Measures the rigid children first, each offered what the earlier ones left, then lets the flexed
// ones share the rest. laid is indexed by child position, so placing and painting follow the given
// order whatever the measuring order was.
template <typename Children>
Dimensions FlexLayout(const Flex& f, Context& ctx, const Children& children) {
  const Axis ax = f.axis;
  const Constraints cs = ctx.constraints;
  const int main_min = Main(ax, cs.min), main_max = Main(ax, cs.max);
  const int cross_min = Cross(ax, cs.min), cross_max = Cross(ax, cs.max);
  const size_t n = children.size();
  std::vector<Laid> laid(n);

  int size = 0;
  int remaining = main_max;
  float total_weight = 0;
  size_t i = 0;
  for (const FlexChild& ch : children) {
    if (ch.flexed) {
      total_weight += ch.weight;
    } else {
      Recorded r = Measure(ctx, AxisConstraints(ax, 0, remaining, cross_min, cross_max), ch.widget);
      int sz = Main(ax, r.dims.size);
      size += sz;
      // A child may report more than it was offered; remaining stops at 0 while size keeps the
      // true total.
      remaining = std::max(0, remaining - sz);
      laid[i] = {r.dims, r.macro};
    }
    ++i;
  }
  // A weightSum above the children's total leaves room unused: weight 1 of weightSum 4 takes 25 of
  // 100 left over.
  if (f.weightSum != 0) total_weight = f.weightSum;

  // Each flexed child gets its share of the leftover; the rounding error of one share is
  // carried into the next so the shares add up to the leftover.
  float fraction = 0;
  // Fixed before the loop, so shares are parts of the whole leftover and not of what earlier
  // flexed children left.
  const int flex_total = remaining;
  i = 0;
  for (const FlexChild& ch : children) {
    if (ch.flexed) {
      int flex_size = 0;
      if (remaining > 0 && total_weight > 0) {
        float child_size = float(flex_total) * ch.weight / total_weight;
        // For 100 px and three equal weights: 33.33 gives 33 and carries 0.33, the next gives 34
        // and carries -0.67, the last gives 33.
        flex_size = static_cast<int>(child_size + fraction + 0.5f);
        fraction = child_size - float(flex_size);
        flex_size = std::clamp(flex_size, 0, remaining);
      }
      // Min and max are equal, so the child is asked to fill its share exactly. It is laid out
      // even with a share of 0, so its widget still runs.
      Recorded r =
          Measure(ctx, AxisConstraints(ax, flex_size, flex_size, cross_min, cross_max), ch.widget);
      int sz = Main(ax, r.dims.size);
      size += sz;
      remaining = std::max(0, remaining - sz);
      laid[i] = {r.dims, r.macro};
    }
    ++i;
  }

  int max_cross = cross_min;
  int max_baseline = 0;
  for (const Laid& l : laid) {
    max_cross = std::max(max_cross, Cross(ax, l.dims.size));
    // Height less baseline is the distance from the child's top down to its baseline; the largest
    // one sets the common line.
    max_baseline = std::max(max_baseline, l.dims.size.y - l.dims.baseline);
  }

  const int count = static_cast<int>(n);
  // Free space comes from the minimum, not the maximum: children of 150 under a minimum of 200
  // leave 50 to spread, and with a minimum of 0 spacing has no effect.
  int space = main_min > size ? main_min - size : 0;
  const Gaps gaps = SpreadSpace(f.spacing, space, count);
  int pos = gaps.lead;
  for (int k = 0; k < count; ++k) {
    const Dimensions& d = laid[k].dims;
    int b = d.size.y - d.baseline;
    int cross = 0;
    switch (f.alignment) {
      case Alignment::kEnd:
        cross = max_cross - Cross(ax, d.size);
        break;
      case Alignment::kMiddle:
        cross = (max_cross - Cross(ax, d.size)) / 2;
        break;
      case Alignment::kBaseline:
        // Children 15 and 20 px deep to their baselines sit at 5 and 0. In a column baselines
        // cannot be lined up this way, so children stay at the start.
        if (ax == Axis::kHorizontal) cross = max_baseline - b;
        break;
      default:
        break;
    }
    ctx.ops->Replay(laid[k].macro, FromAxes(ax, pos, cross));
    pos += Main(ax, d.size);
    if (k < count - 1) pos += gaps.between;
  }
  pos += gaps.trail;
  Point sz = cs.Constrain(FromAxes(ax, pos, max_cross));
  return {sz, sz.y - max_baseline};
}

// Children that are not expanded are measured first, because their largest size becomes the
// minimum for the expanded ones; that lets a backdrop listed first fill behind content listed
// later. Replaying in list order puts later children on top.
template <typename Children>
Dimensions StackLayout(const Stack& s, Context& ctx, const Children& children) {
  const Constraints cs = ctx.constraints;
  std::vector<Laid> laid(children.size());
  Point max_sz{0, 0};
  size_t i = 0;
  for (const StackChild& ch : children) {
    if (!ch.expanded) {
      Recorded r = Measure(ctx, {{0, 0}, cs.max}, ch.widget);
      max_sz.x = std::max(max_sz.x, r.dims.size.x);
      max_sz.y = std::max(max_sz.y, r.dims.size.y);
      laid[i] = {r.dims, r.macro};
    }
    ++i;
  }
  i = 0;
  for (const StackChild& ch : children) {
    if (ch.expanded) {
      Recorded r = Measure(ctx, {max_sz, cs.max}, ch.widget);
      max_sz.x = std::max(max_sz.x, r.dims.size.x);
      max_sz.y = std::max(max_sz.y, r.dims.size.y);
      laid[i] = {r.dims, r.macro};
    }
    ++i;
  }
  // Raises the stack to the parent's minimum before placing, so children are aligned within the
  // final size.
  max_sz = cs.Constrain(max_sz);
  int baseline = 0;
  for (const Laid& l : laid) {
    Point sz = l.dims.size;
    Point p{0, 0};
    // One switch per axis; directions not named in a switch keep that coordinate at 0, the left or
    // top edge.
    switch (s.alignment) {
      case Direction::kN:
      case Direction::kS:
      case Direction::kCenter:
        p.x = (max_sz.x - sz.x) / 2;
        break;
      case Direction::kNE:
      case Direction::kSE:
      case Direction::kE:
        p.x = max_sz.x - sz.x;
        break;
      default:
        break;
    }
    switch (s.alignment) {
      case Direction::kW:
      case Direction::kCenter:
      case Direction::kE:
        p.y = (max_sz.y - sz.y) / 2;
        break;
      case Direction::kSW:
      case Direction::kS:
      case Direction::kSE:
        p.y = max_sz.y - sz.y;
        break;
      default:
        break;
    }
    ctx.ops->Replay(l.macro, p);
    if (baseline == 0 && l.dims.baseline != 0) {
      // The first child with a nonzero baseline sets the stack's, plus the space below that child:
      // baseline 5, height 20, placed at 40 in a stack of 100 gives 45.
      baseline = l.dims.baseline + max_sz.y - sz.y - p.y;
    }
  }
  return {max_sz, baseline};
}

}  // namespace

Dimensions Flex::Layout(Context& ctx, std::initializer_list<FlexChild> children) const {
  return FlexLayout(*this, ctx, children);
}
Dimensions Flex::Layout(Context& ctx, const std::vector<FlexChild>& children) const {
  return FlexLayout(*this, ctx, children);
}
Dimensions Stack::Layout(Context& ctx, std::initializer_list<StackChild> children) const {
  return StackLayout(*this, ctx, children);
}
Dimensions Stack::Layout(Context& ctx, const std::vector<StackChild>& children) const {
  return StackLayout(*this, ctx, children);
}

Dimensions Inset::Layout(Context& ctx, const Widget& w) const {
  int t = ctx.Dp(top), b = ctx.Dp(bottom), l = ctx.Dp(left), r = ctx.Dp(right);
  Constraints mcs = ctx.constraints;
  mcs.max.x -= l + r;
  // Padding that does not fit is dropped on both sides and the child gets no width: 8 + 8 in a
  // maximum of 10 leaves l = r = 0 and a maximum of 0.
  if (mcs.max.x < 0) {
    l = r = 0;
    mcs.max.x = 0;
  }
  // Keeps min from exceeding the reduced max: an exact width of 100 with 10 on both sides becomes
  // an exact 80.
  mcs.min.x = std::min(mcs.min.x, mcs.max.x);
  mcs.max.y -= t + b;
  if (mcs.max.y < 0) {
    t = b = 0;
    mcs.max.y = 0;
  }
  mcs.min.y = std::min(mcs.min.y, mcs.max.y);
  Context child = ctx;
  child.constraints = mcs;
  // The offset is known before the child runs, so no macro is needed; the push must be matched by
  // the pop below.
  ctx.ops->PushOffset({l, t});
  Dimensions d = w(child);
  ctx.ops->PopTransform();
  return {{d.size.x + l + r, d.size.y + t + b}, d.baseline + b};
}

Dimensions Align(Context& ctx, Direction dir, const Widget& w) {
  Context child = ctx;
  const Point orig_min = ctx.constraints.min;
  // The child may shrink along the axis it is moved on but keeps the other minimum: at kN or kS it
  // still has to fill the width. Corners and the centre free both.
  switch (dir) {
    case Direction::kN:
    case Direction::kS:
      child.constraints.min.y = 0;
      break;
    case Direction::kE:
    case Direction::kW:
      child.constraints.min.x = 0;
      break;
    default:
      child.constraints.min = {0, 0};
      break;
  }
  auto rec = ctx.ops->Record();
  Dimensions d = w(child);
  Ops::Macro m = ctx.ops->Stop(rec);
  // The box keeps the original minimum, and what the child leaves of it is the room to move in:
  // 40x20 at kSE in a 100x100 minimum lands at (60, 80).
  Point sz{std::max(d.size.x, orig_min.x), std::max(d.size.y, orig_min.y)};
  Point p{0, 0};
  switch (dir) {
    case Direction::kN:
    case Direction::kS:
    case Direction::kCenter:
      p.x = (sz.x - d.size.x) / 2;
      break;
    case Direction::kNE:
    case Direction::kSE:
    case Direction::kE:
      p.x = sz.x - d.size.x;
      break;
    default:
      break;
  }
  switch (dir) {
    case Direction::kW:
    case Direction::kCenter:
    case Direction::kE:
      p.y = (sz.y - d.size.y) / 2;
      break;
    case Direction::kSW:
    case Direction::kS:
    case Direction::kSE:
      p.y = sz.y - d.size.y;
      break;
    default:
      break;
  }
  ctx.ops->Replay(m, p);
  // The space left under the child counts towards the baseline, which is measured from the bottom
  // of the box.
  return {sz, d.baseline + sz.y - d.size.y - p.y};
}

// The content is measured first because the background must match its size, yet replayed last so
// that it paints on top. The size the background reports is ignored.
Dimensions Background(Context& ctx, const Widget& background, const Widget& content) {
  Recorded c = Measure(ctx, content);
  Context bg = ctx;
  bg.constraints = Constraints::Exact(c.dims.size);
  background(bg);
  ctx.ops->Replay(c.macro, {0, 0});
  return c.dims;
}

Dimensions Gap(Context& ctx, float w_dp, float h_dp) {
  // The parent's limits win: a gap shrinks where there is no room and grows to the minimum.
  return {ctx.constraints.Constrain({ctx.Dp(w_dp), ctx.Dp(h_dp)}), 0};
}

Dimensions Empty(Context& ctx) {
  return {ctx.constraints.min, 0};
}

Dimensions Sized(Context& ctx, Point size, const Widget& w) {
  Context child = ctx;
  // Cut to the parent's limits first, so 300 asked for in a maximum of 200 becomes an exact 200.
  child.constraints = Constraints::Exact(ctx.constraints.Constrain(size));
  return w(child);
}

}  // namespace quorvex::toolkit
