#include "internal/toolkit/input.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace quorvex::toolkit {

namespace {

// The max edges are outside, so touching areas share no pixel: with rows 0..50 and 50..100, y = 50
// hits the second alone.
bool Inside(RectF r, PointF p) {
  return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y;
}

// Collects the input areas and cursor areas of a frame in window pixels, cut by the clips
// around them (rounded clips count by their bounding box). A scroll area marks the clip it
// was laid out in, so the areas after it in that clip are known to scroll with it.
class AreaCollector : public OpVisitor {
 public:
  void Visit(const Ops::Op& op, const Affine& tf) override {
    switch (op.kind) {
      case Ops::Kind::kPushClipRect:
      case Ops::Kind::kPushClipRRect: {
        Level l = levels.back();
        l.clip = Intersect(l.clip, Bounds(tf, op.rect));
        levels.push_back(l);
        break;
      }
      case Ops::Kind::kPopClip:
        if (levels.size() > 1) levels.pop_back();
        break;
      case Ops::Kind::kArea: {
        if (op.area == AreaKind::kScope) {
          scopes->push_back(
              {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(op.tag)), op.focusable, scope});
          scope = static_cast<int>(scopes->size()) - 1;
          break;
        }
        if (op.area == AreaKind::kScopeEnd) {
          if (scope >= 0) scope = (*scopes)[size_t(scope)].parent;
          break;
        }
        Level& l = levels.back();
        const RectF whole = Bounds(tf, op.rect);
        const RectF r = Intersect(l.clip, whole);
        // Scrolled out of sight, a focusable area still takes focus: the scroll brings it back.
        const bool reachable = op.focusable && l.scroller && whole.Dx() > 0 && whole.Dy() > 0;
        if ((r.Dx() > 0 && r.Dy() > 0) || reachable) {
          const RectF rel{{whole.min.x - l.origin.x, whole.min.y - l.origin.y},
                          {whole.max.x - l.origin.x, whole.max.y - l.origin.y}};
          areas->push_back({r, op.tag, op.area, op.focusable, op.cancel, l.scroller, rel, scope});
        }
        if (op.area == AreaKind::kScroll) {
          l.scroller = op.tag;
          l.origin = whole.min;
        }
        break;
      }
      case Ops::Kind::kCursor: {
        RectF r = Intersect(levels.back().clip, Bounds(tf, op.rect));
        if (r.Dx() > 0 && r.Dy() > 0) cursors->push_back({r, op.cursor});
        break;
      }
      default:
        break;
    }
  }
  static constexpr float kHuge = 1e9f;
  struct Level {
    RectF clip;
    const void* scroller = nullptr;
    PointF origin;
  };
  std::vector<Level> levels{Level{RectF{{-kHuge, -kHuge}, {kHuge, kHuge}}, nullptr, {}}};
  std::vector<Input::AreaEntry>* areas = nullptr;
  std::vector<Input::CursorEntry>* cursors = nullptr;
  std::vector<Input::ScopeEntry>* scopes = nullptr;
  int scope = -1;
};

std::mutex g_routers_mu;
std::unordered_map<uint64_t, Input*> g_routers;
std::atomic<uint64_t> g_next_id{1};

}  // namespace

Input::Input() : id_(g_next_id++) {
  std::lock_guard<std::mutex> lock(g_routers_mu);
  g_routers[id_] = this;
}

Input::~Input() {
  std::lock_guard<std::mutex> lock(g_routers_mu);
  g_routers.erase(id_);
}

// The lock covers the lookup alone; the pointer is good until that Input is destroyed.
Input* Input::Find(uint64_t id) {
  std::lock_guard<std::mutex> lock(g_routers_mu);
  auto it = g_routers.find(id);
  return it == g_routers.end() ? nullptr : it->second;
}

const Input::AreaEntry* Input::TopArea(PointF p) const {
  for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
    if (it->kind != AreaKind::kFocus && Inside(it->rect, p)) return &*it;
  }
  return nullptr;
}

// Passes over other kinds, so the wheel over a button in a list still scrolls the list.
const Input::AreaEntry* Input::TopScrollArea(PointF p) const {
  for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
    if (it->kind == AreaKind::kScroll && Inside(it->rect, p)) return &*it;
  }
  return nullptr;
}

// A scroll area on top hides the click area under it from hover. The cursor is looked up
// separately, and a change in it alone does not make this return true.
bool Input::UpdateHover() {
  const AreaEntry* a = inside_ ? TopArea(pos_) : nullptr;
  const void* hover = a && a->kind == AreaKind::kClick ? a->tag : nullptr;
  cursor_ = Cursor::kDefault;
  if (inside_) {
    for (auto it = cursors_.rbegin(); it != cursors_.rend(); ++it) {
      if (Inside(it->rect, pos_)) {
        cursor_ = it->cursor;
        break;
      }
    }
  }
  bool changed = hover != hovered_;
  hovered_ = hover;
  return changed;
}

bool Input::Pointer(const PointerEvent& e) {
  bool changed = false;
  switch (e.kind) {
    case PointerEvent::Kind::kMove:
      pos_ = e.pos;
      inside_ = true;
      if (dragging_) {
        // Pointer down means content down, a negative scroll: from y = 50 to 75 adds -25. Moving
        // drag_y_ along makes the next move add just its own step.
        pending_[dragging_].scroll += drag_y_ - e.pos.y;
        drag_y_ = e.pos.y;
        changed = true;
      }
      break;
    case PointerEvent::Kind::kPress: {
      pos_ = e.pos;
      inside_ = true;
      if (focused_) {
        focused_ = nullptr;
        changed = true;
      }
      // A press starts a click or a drag, not both: on a button inside a list it does not drag the
      // list.
      const AreaEntry* a = TopArea(pos_);
      if (a && a->kind == AreaKind::kClick) {
        pressed_ = a->tag;
        changed = true;
      } else if (a && a->kind == AreaKind::kScroll) {
        dragging_ = a->tag;
        drag_y_ = pos_.y;
      }
      break;
    }
    case PointerEvent::Kind::kRelease: {
      pos_ = e.pos;
      if (pressed_) {
        const AreaEntry* a = TopArea(pos_);
        // Tags are compared, not entries, since a frame drawn between press and release replaces
        // areas_.
        if (a && a->tag == pressed_ && a->kind == AreaKind::kClick) pending_[pressed_].clicks++;
        pressed_ = nullptr;
        changed = true;
      }
      dragging_ = nullptr;
      break;
    }
    case PointerEvent::Kind::kScroll:
      pos_ = e.pos;
      inside_ = true;
      if (const AreaEntry* a = TopScrollArea(pos_); a && e.scroll != 0) {
        pending_[a->tag].scroll += e.scroll;
        changed = true;
      }
      break;
    case PointerEvent::Kind::kLeave:
      // pressed_ and dragging_ stay set, so a drag goes on if the pointer comes back before the
      // release.
      inside_ = false;
      break;
  }
  // UpdateHover stands first because || would skip it once changed is true, leaving hover and
  // cursor stale.
  return UpdateHover() || changed;
}

bool Input::Key(const KeyEvent& e) {
  switch (e.key) {
    case KeyEvent::Key::kTab: {
      const std::vector<const void*> order = FocusOrder();
      if (order.empty()) return false;
      auto it = std::find(order.begin(), order.end(), focused_);
      const int n = static_cast<int>(order.size());
      int i;
      if (it == order.end()) {
        i = e.shift ? n - 1 : 0;
      } else {
        i = static_cast<int>(it - order.begin()) + (e.shift ? -1 : 1);
        i = (i % n + n) % n;
      }
      MoveFocus(order[i]);
      return true;
    }
    case KeyEvent::Key::kEnter:
    case KeyEvent::Key::kSpace:
      if (!focused_) return false;
      pending_[focused_].clicks++;
      return true;
    case KeyEvent::Key::kEscape:
      for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
        if (it->cancel && it->kind == AreaKind::kClick) {
          pending_[it->tag].clicks++;
          return true;
        }
      }
      return false;
    case KeyEvent::Key::kUp:
    case KeyEvent::Key::kDown:
    case KeyEvent::Key::kPageUp:
    case KeyEvent::Key::kPageDown:
    case KeyEvent::Key::kHome:
    case KeyEvent::Key::kEnd:
      return ScrollKey(e.key);
    default:
      return false;
  }
}

bool Input::ScrollKey(KeyEvent::Key k) {
  using K = KeyEvent::Key;
  const AreaEntry* focus = nullptr;
  for (const AreaEntry& a : areas_) {
    if (focused_ && a.tag == focused_ && a.scroller) {
      focus = &a;
      break;
    }
  }
  const AreaEntry* scroller = nullptr;
  for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
    if (it->kind == AreaKind::kScroll && (focus ? it->tag == focus->scroller : true)) {
      scroller = &*it;
      break;
    }
  }
  if (!scroller) return false;
  const float view = scroller->rect.Dy();
  if (!focus) {
    const float line = std::max(view / 10, 1.0f);
    switch (k) {
      case K::kUp:
        return ScrollBy(scroller->tag, -line);
      case K::kDown:
        return ScrollBy(scroller->tag, line);
      case K::kPageUp:
        return ScrollBy(scroller->tag, -view);
      case K::kPageDown:
        return ScrollBy(scroller->tag, view);
      case K::kHome:
        return ScrollBy(scroller->tag, -1e9f);
      default:
        return ScrollBy(scroller->tag, 1e9f);
    }
  }
  // The focus walks the scroll area's focusable areas in order.
  std::vector<const AreaEntry*> stops;
  for (const AreaEntry& a : areas_) {
    if (a.focusable && a.scroller == focus->scroller &&
        std::none_of(stops.begin(), stops.end(),
                     [&](const AreaEntry* s) { return s->tag == a.tag; })) {
      stops.push_back(&a);
    }
  }
  size_t i = 0;
  while (i < stops.size() && stops[i]->tag != focused_) ++i;
  if (i == stops.size()) return false;
  size_t to = i;
  const float top = focus->inScroller.min.y;
  switch (k) {
    case K::kUp:
      to = i > 0 ? i - 1 : i;
      break;
    case K::kDown:
      to = i + 1 < stops.size() ? i + 1 : i;
      break;
    case K::kPageUp:
      while (to > 0 && stops[to - 1]->inScroller.min.y > top - view) --to;
      if (to == i && to > 0) --to;
      break;
    case K::kPageDown:
      while (to + 1 < stops.size() && stops[to + 1]->inScroller.min.y < top + view) ++to;
      if (to == i && to + 1 < stops.size()) ++to;
      break;
    case K::kHome:
      to = 0;
      break;
    default:
      to = stops.size() - 1;
      break;
  }
  if (to == i) return false;
  MoveFocus(stops[to]->tag);
  return true;
}

void Input::MoveFocus(const void* tag) {
  focused_ = tag;
  for (const AreaEntry& a : areas_) {
    if (a.tag == focused_ && a.scroller) {
      // Assigned, not added up: after several Tabs within one scroll area, the last target is the
      // one revealed.
      pending_[a.scroller].reveal = a.inScroller;
      break;
    }
  }
}

// Needs a click area with this tag in the last frame, focusable or not, and leaves the focus where
// it was.
bool Input::Activate(const void* tag) {
  for (const AreaEntry& a : areas_) {
    if (a.tag == tag && a.kind == AreaKind::kClick) {
      pending_[tag].clicks++;
      return true;
    }
  }
  return false;
}

bool Input::Focus(const void* tag) {
  for (const AreaEntry& a : areas_) {
    if (tag != nullptr && a.tag == tag && a.focusable) {
      MoveFocus(tag);
      return true;
    }
  }
  return false;
}

bool Input::IsScrollArea(const void* tag) const {
  return tag != nullptr && std::any_of(areas_.begin(), areas_.end(), [tag](const AreaEntry& a) {
           return a.tag == tag && a.kind == AreaKind::kScroll;
         });
}

bool Input::Reveal(const void* scroller, RectF rect) {
  if (!IsScrollArea(scroller)) return false;
  pending_[scroller].reveal = rect;
  return true;
}

bool Input::ScrollBy(const void* scroller, float px, bool replace) {
  if (!IsScrollArea(scroller)) return false;
  float& pending = pending_[scroller].scroll;
  // With 30 pending, px = -15 leaves 15, or -15 when replace is set.
  pending = replace ? px : pending + px;
  return true;
}

std::vector<const void*> Input::FocusOrder() const {
  std::vector<const void*> order;
  for (const AreaEntry& a : areas_) {
    if (a.focusable && std::find(order.begin(), order.end(), a.tag) == order.end()) {
      order.push_back(a.tag);
    }
  }
  return order;
}

bool Input::Laid(const void* tag) const {
  return tag != nullptr && std::any_of(areas_.begin(), areas_.end(),
                                       [tag](const AreaEntry& a) { return a.tag == tag; });
}

int Input::TopScope() const {
  int top = -1;
  for (size_t i = 0; i < scopes_.size(); ++i) {
    if (scopes_[i].modal) top = static_cast<int>(i);
  }
  if (top >= 0) return top;
  for (size_t i = 0; i < scopes_.size(); ++i) {
    if (scopes_[i].parent < 0) top = static_cast<int>(i);
  }
  return top;
}

const void* Input::FirstIn(int scope) const {
  for (const AreaEntry& a : areas_) {
    if (!a.focusable) continue;
    for (int s = a.scope; scope >= 0 && s >= 0; s = scopes_[size_t(s)].parent) {
      if (s == scope) return a.tag;
    }
    if (scope < 0) return a.tag;
  }
  return nullptr;
}

bool Input::FocusFirst() {
  if (!assistive_ || focused_) return false;
  const void* first = FirstIn(TopScope());
  if (!first) return false;
  MoveFocus(first);
  return true;
}

bool Input::FollowScopes(const std::vector<const void*>& oldOrder, uint64_t oldTop) {
  const void* was = focused_;
  const bool inUse = assistive_ || was != nullptr;
  const int top = TopScope();
  top_ = top >= 0 ? scopes_[size_t(top)].id : 0;
  auto present = [this](uint64_t id) {
    return std::any_of(scopes_.begin(), scopes_.end(),
                       [id](const ScopeEntry& s) { return s.id == id; });
  };
  const void* next = was;
  if (top_ != oldTop) {
    next = nullptr;
    // Dialogs that closed give the focus back to what opened them.
    while (!openers_.empty() && !present(openers_.back().first)) {
      if (!next && Laid(openers_.back().second)) next = openers_.back().second;
      openers_.pop_back();
    }
    if (top >= 0 && scopes_[size_t(top)].modal &&
        (openers_.empty() || openers_.back().first != top_)) {
      openers_.emplace_back(top_, was);
      next = nullptr;
    }
    if (!next && inUse) next = FirstIn(top);
  } else if (was && !Laid(was)) {
    // The focused area went away: the next one after it that is still here, else the one
    // before it, else the top scope's first.
    next = nullptr;
    auto it = std::find(oldOrder.begin(), oldOrder.end(), was);
    if (it != oldOrder.end()) {
      for (auto j = it + 1; !next && j != oldOrder.end(); ++j) {
        if (Laid(*j)) next = *j;
      }
      for (auto j = it; !next && j != oldOrder.begin();) {
        --j;
        if (Laid(*j)) next = *j;
      }
    }
    if (!next) next = FirstIn(top);
  } else if (!was && assistive_ && oldTop == 0) {
    next = FirstIn(top);
  }
  if (next == was) return false;
  focused_ = nullptr;
  if (next) MoveFocus(next);
  return true;
}

bool Input::EndFrame(const Ops& ops) {
  const std::vector<const void*> oldOrder = FocusOrder();
  const uint64_t oldTop = top_;
  pending_.clear();
  areas_.clear();
  cursors_.clear();
  scopes_.clear();
  AreaCollector c;
  c.areas = &areas_;
  c.cursors = &cursors_;
  c.scopes = &scopes_;
  Walk(ops, c);
  const bool moved = FollowScopes(oldOrder, oldTop);
  return UpdateHover() || moved;
}

int Input::TakeClicks(const void* tag) {
  // Looked up with find, not [], so asking adds no entry; the tag's pending scroll and reveal are
  // left alone.
  auto it = pending_.find(tag);
  if (it == pending_.end()) return 0;
  return std::exchange(it->second.clicks, 0);
}

int Input::PendingClicks(const void* tag) const {
  auto it = pending_.find(tag);
  return it == pending_.end() ? 0 : it->second.clicks;
}

float Input::TakeScroll(const void* tag) {
  auto it = pending_.find(tag);
  if (it == pending_.end()) return 0;
  return std::exchange(it->second.scroll, 0.0f);
}

std::optional<RectF> Input::TakeReveal(const void* tag) {
  auto it = pending_.find(tag);
  if (it == pending_.end()) return std::nullopt;
  return std::exchange(it->second.reveal, std::nullopt);
}

}  // namespace quorvex::toolkit
