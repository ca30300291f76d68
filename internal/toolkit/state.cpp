#include "internal/toolkit/state.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "internal/toolkit/input.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/semantics.h"
#include "internal/toolkit/widgets.h"

namespace quorvex::toolkit {

int Clickable::TakeAll() {
  Input* in = input_id_ != 0 ? Input::Find(input_id_) : nullptr;
  return in ? in->TakeClicks(this) : 0;
}

bool Clickable::HasClicks() const {
  if (pending_ > 0) return true;
  Input* in = input_id_ != 0 ? Input::Find(input_id_) : nullptr;
  return in && in->PendingClicks(this) > 0;
}

bool Clickable::Clicked() {
  if (pending_ == 0) pending_ = TakeAll();
  if (pending_ == 0) return false;
  --pending_;
  return true;
}

void Clickable::Update(Context& ctx) {
  // Clicks the owner did not read before this layout are dropped.
  pending_ = 0;
  TakeAll();
  if (!ctx.InputEnabled()) {
    input_id_ = 0;
    hovered_ = pressed_ = focused_ = false;
    return;
  }
  Input& in = *ctx.input;
  in.TakeClicks(this);
  input_id_ = in.id();
  hovered_ = in.Hovered(this);
  pressed_ = in.Pressed(this);
  focused_ = in.Focused(this);
}

Dimensions Clickable::LayoutArea(Context& ctx, const Widget& content, Role role, uint32_t states) {
  Ops& ops = *ctx.ops;
  const bool described = keyboard && ops.semantics();
  Semantics node;
  node.role = role;
  node.states = states;
  if (!ctx.InputEnabled()) {
    if (!described) return content(ctx);
    node.states |= kStateDisabled;
    const uint32_t at = ops.PushNode(node, this, {});
    const Dimensions d = content(ctx);
    ops.SetNodeBounds(at, {{0, 0}, d.size});
    ops.PopNode();
    return d;
  }
  Cursor cursor = Cursor::kDefault;
  Context inner = ctx;
  inner.cursor_slot_ = &cursor;
  auto rec = ops.Record();
  Dimensions d = content(inner);
  Ops::Macro m = ops.Stop(rec);
  const Rect area{{0, 0}, d.size};
  // The area goes below the content so that clickables inside it take their own clicks.
  ops.Area(area, this, pointer ? AreaKind::kClick : AreaKind::kFocus, keyboard, cancel);
  if (cursor != Cursor::kDefault) ops.CursorArea(area, cursor);
  if (described) {
    node.states |= kStateFocusable | (focused_ ? kStateFocused : 0);
    ops.PushNode(node, this, area);
  }
  ops.Replay(m, {0, 0});
  if (described) ops.PopNode();
  if (focused_ && keyboard && ring)
    DrawFocusRing(ctx, area, ringGap.top, ringGap.bottom, ringGap.left, ringGap.right);
  return d;
}

Dimensions Clickable::Layout(Context& ctx, const Widget& content) {
  Update(ctx);
  return LayoutArea(ctx, content, role);
}

bool Toggle::Update() {
  bool changed = changed_;
  changed_ = false;
  return changed;
}

Dimensions Toggle::Layout(Context& ctx, const Widget& content) {
  changed_ = false;
  // A toggle reads its own clicks: those since its last layout flip it now.
  int clicks = click.pending_ + click.TakeAll();
  if (ctx.InputEnabled()) clicks += ctx.input->TakeClicks(&click);
  click.Update(ctx);
  if (ctx.InputEnabled()) {
    for (; clicks > 0; --clicks) {
      value = !value;
      changed_ = true;
    }
  }
  // Whatever was laid out before this toggle in the frame saw the old value: draw again.
  if (changed_) ctx.Invalidate();
  return click.LayoutArea(ctx, content, Role::kCheckBox,
                          kStateCheckable | (value ? kStateChecked : 0));
}

namespace {

// Lays out only the focusable areas a recorded element would, for an element scrolled out of
// view: nothing drawn and nothing under the pointer, yet Tab can reach it; and, while
// semantics are recorded, what it says about itself, so a screen reader still finds it.
void HiddenPartsOf(Ops& ops, const Ops::Macro& m) {
  struct collect : OpVisitor {
    bool semantics = false;
    std::vector<std::pair<Ops::Op, Affine>> found;
    void Visit(const Ops::Op& op, const Affine& tf) override {
      switch (op.kind) {
        case Ops::Kind::kArea:
          if (op.focusable) found.emplace_back(op, tf);
          break;
        case Ops::Kind::kNode:
        case Ops::Kind::kNodeEnd:
        case Ops::Kind::kDescribe:
        case Ops::Kind::kNodeText:
        case Ops::Kind::kText:
          if (semantics) found.emplace_back(op, tf);
          break;
        default:
          break;
      }
    }
  } c;
  c.semantics = ops.semantics();
  Walk(ops, m, c);
  for (const auto& [op, tf] : c.found) {
    if (op.kind != Ops::Kind::kArea) {
      ops.PushTransform(tf);
      ops.CopyForTree(op);
      ops.PopTransform();
      continue;
    }
    const RectF& r = op.rect;
    ops.PushTransform(tf);
    ops.Area({{int(std::lround(r.min.x)), int(std::lround(r.min.y))},
              {int(std::lround(r.max.x)), int(std::lround(r.max.y))}},
             op.tag, op.area, true, op.cancel);
    ops.PopTransform();
  }
}

}  // namespace

Dimensions List::Layout(Context& ctx, int count,
                        const std::function<Dimensions(Context&, int)>& element) {
  const Constraints cs = ctx.constraints;
  const bool horiz = axis == Axis::kHorizontal;
  auto main = [horiz](Point p) { return horiz ? p.x : p.y; };
  auto cross = [horiz](Point p) { return horiz ? p.y : p.x; };
  auto pt = [horiz](int m, int c) { return horiz ? Point{m, c} : Point{c, m}; };
  constexpr int kUnbounded = 1 << 24;

  // Every element is measured each frame: lists here are short (a document's sections), and
  // knowing the total keeps the position exact when content changes.
  Constraints ec{pt(0, cross(cs.min)), pt(kUnbounded, cross(cs.max))};
  const bool described = ctx.ops->semantics();
  const bool itemNodes = described && role == Role::kList;
  std::vector<Recorded> items;
  items.reserve(std::max(count, 0));
  int total = 0;
  for (int i = 0; i < count; ++i) {
    Context c = ctx;
    c.constraints = ec;
    auto rec = ctx.ops->Record();
    uint32_t node = 0;
    if (itemNodes) {
      Semantics item;
      item.role = Role::kListItem;
      item.item = i;
      node = ctx.ops->PushNode(item, this, {});
    }
    Dimensions d = element(c, i);
    if (itemNodes) {
      ctx.ops->SetNodeBounds(node, {{0, 0}, d.size});
      ctx.ops->PopNode();
    }
    items.push_back({d, ctx.ops->Stop(rec)});
    total += main(d.size);
  }
  const int view = std::clamp(total, main(cs.min), std::max(main(cs.min), main(cs.max)));

  position.first = std::clamp(position.first, 0, std::max(count - 1, 0));
  int scroll = position.offset;
  for (int i = 0; i < position.first; ++i) scroll += main(items[i].dims.size);
  if (ctx.InputEnabled()) {
    scroll += static_cast<int>(std::lround(ctx.input->TakeScroll(this)));
    if (const std::optional<RectF> r = ctx.input->TakeReveal(this)) {
      // The last frame placed it relative to that frame's scroll; the smallest move that
      // shows it whole, its start first when it is taller than the room.
      const float lead = horiz ? r->min.x : r->min.y, trail = horiz ? r->max.x : r->max.y;
      const int start = static_cast<int>(std::floor(lead)) + extent.scroll;
      const int end = static_cast<int>(std::ceil(trail)) + extent.scroll;
      const int lo = start - revealMargins.before;
      const int hi = end + revealMargins.after - view;
      if (scroll > lo) {
        scroll = lo;
      } else if (scroll < hi) {
        scroll = std::min(hi, lo);
      }
    }
  }
  scroll = std::clamp(scroll, 0, std::max(0, total - view));

  int first = 0, before = 0;
  while (first < count - 1 && before + main(items[first].dims.size) <= scroll) {
    before += main(items[first].dims.size);
    ++first;
  }
  position.first = first;
  position.offset = scroll - before;
  position.atEnd = scroll + view >= total;
  extent = {total, view, scroll};

  int max_cross = cross(cs.min);
  for (const Recorded& r : items) max_cross = std::max(max_cross, cross(r.dims.size));
  const Point size = cs.Constrain(pt(view, max_cross));

  if (described) {
    Semantics node;
    node.role = role;
    if (!horiz && ctx.InputEnabled()) {
      node.fields |= Semantics::kScroll;
      node.scroll = {float(total), float(view), float(scroll)};
    }
    ctx.ops->PushNode(node, this, {{0, 0}, size});
  }
  ScopedClip clip(*ctx.ops, ToF({{0, 0}, size}));
  if (ctx.InputEnabled()) ctx.ops->Area({{0, 0}, size}, this, AreaKind::kScroll);
  int at = -scroll;
  for (int i = 0; i < count; ++i) {
    const int next = at + main(items[i].dims.size);
    if (i >= first && at < view) {
      ctx.ops->Replay(items[i].macro, pt(at, 0));
    } else if (ctx.InputEnabled()) {
      ScopedOffset o(*ctx.ops, pt(at, 0));
      HiddenPartsOf(*ctx.ops, items[i].macro);
    }
    at = next;
  }
  if (described) ctx.ops->PopNode();
  return {size, 0};
}

}  // namespace quorvex::toolkit
