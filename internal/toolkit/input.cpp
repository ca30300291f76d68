/*
 * Flattens a drawn frame into lists of rectangles in paint order and answers pointer and key
 * events by searching them, from the back where the topmost one is wanted. An event calls no
 * widget: it adds clicks, scroll distance or a rectangle to reveal to pending_ under the area's
 * tag, and the Take calls hand these out and reset them. EndFrame empties pending_ before it walks
 * the new ops, so it has to run after the widgets have taken theirs. Live instances are also kept
 * in a table by id, under a mutex, for Find.
 */
#include "internal/toolkit/input.h"

#include <algorithm>
#include <atomic>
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
        // Worked on as a copy: the new level inherits the scroller and its origin, while a
        // scroller marked inside it is forgotten at the pop.
        Level l = levels.back();
        l.clip = Intersect(l.clip, Bounds(tf, op.rect));
        levels.push_back(l);
        break;
      }
      case Ops::Kind::kPopClip:
        // The bottom level stays, so levels.back() is valid even after a pop without a push.
        if (levels.size() > 1) levels.pop_back();
        break;
      case Ops::Kind::kArea: {
        Level& l = levels.back();
        const RectF whole = Bounds(tf, op.rect);
        const RectF r = Intersect(l.clip, whole);
        // Scrolled out of sight, a focusable area still takes focus: the scroll brings it back.
        const bool reachable = op.focusable && l.scroller && whole.Dx() > 0 && whole.Dy() > 0;
        if ((r.Dx() > 0 && r.Dy() > 0) || reachable) {
          const RectF rel{{whole.min.x - l.origin.x, whole.min.y - l.origin.y},
                          {whole.max.x - l.origin.x, whole.max.y - l.origin.y}};
          // The scroller stored is the one set before this area, so a nested scroll area names the
          // outer one, not itself. An entry kept just for being reachable has an empty rect, which
          // Inside cannot match: keys get to it, the pointer does not.
          areas->push_back({r, op.tag, op.area, op.focusable, op.cancel, l.scroller, rel});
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

// The result points into areas_, so it must not be kept across EndFrame.
const Input::AreaEntry* Input::TopArea(PointF p) const {
  for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
    if (Inside(it->rect, p)) return &*it;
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
      std::vector<const void*> order;
      for (const AreaEntry& a : areas_) {
        // A tag may be laid out as several areas; it gets one stop, at its first place.
        if (a.focusable && std::find(order.begin(), order.end(), a.tag) == order.end()) {
          order.push_back(a.tag);
        }
      }
      if (order.empty()) return false;
      auto it = std::find(order.begin(), order.end(), focused_);
      const int n = static_cast<int>(order.size());
      int i;
      if (it == order.end()) {
        i = e.shift ? n - 1 : 0;
      } else {
        i = static_cast<int>(it - order.begin()) + (e.shift ? -1 : 1);
        // % keeps the sign in C++, hence the added n: with 3 stops, -1 becomes 2 and 3 becomes 0.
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
    default:
      return false;
  }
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

bool Input::EndFrame(const Ops& ops) {
  // pressed_ and dragging_ are not reset here, so a click or drag can span frames.
  pending_.clear();
  areas_.clear();
  cursors_.clear();
  AreaCollector c;
  c.areas = &areas_;
  c.cursors = &cursors_;
  Walk(ops, c);
  bool lost_focus = false;
  if (focused_ && std::none_of(areas_.begin(), areas_.end(),
                               [this](const AreaEntry& a) { return a.tag == focused_; })) {
    focused_ = nullptr;
    lost_focus = true;
  }
  return UpdateHover() || lost_focus;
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
