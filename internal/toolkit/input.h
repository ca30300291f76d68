// Input: routes pointer and key events between frames to the areas of the last drawn frame.
//
// The window owns one Input. Between frames it feeds events (Pointer, Key); each is routed
// by the input areas (Ops::Area) of the last frame, topmost first, and queued for the area's
// owner (tag). During a frame the widgets take what is queued for them; at the end of the
// frame (EndFrame) whatever was not taken is dropped and the new frame's areas replace the
// old ones. All calls on the window thread.
//
// Routing rules:
// - Press, release, hover: the topmost area under the pointer (any kind). A click is a
//   press and a release on the same click area. A press clears keyboard focus.
// - Wheel: the topmost scroll area under the pointer. A press whose topmost area is a scroll
//   area starts a drag; moves scroll it until release.
// - Tab / Shift+Tab move focus over focusable areas in paint order; Enter or Space clicks
//   the focused area. Focus on an area no longer laid out is lost. A focusable area inside
//   a scroll area counts even while scrolled out of sight, and focus moved to it by Tab asks
//   that scroll area to bring it into view (TakeReveal).
// - Escape clicks the topmost area laid out as a cancel area (a dialog's close button).
// - Up and Down move the focus to the previous or next focusable area of the scroll area
//   that holds it, Page Up and Page Down by a view's height, Home and End to its first and
//   last; with no focus in a scroll area they scroll the topmost one (a line, a view, or to
//   its ends). Keyboard-only areas (AreaKind::kFocus) take focus but never the pointer.
// - Focus scopes (Ops::BeginFocusScope): the top scope is the last modal one (a dialog), or
//   else the last outermost one (the screen). While the focus is in use (a keyboard user's
//   focus is somewhere, or a screen reader listens: SetAssistive), focus follows the scopes
//   the way a desktop toolkit's does: a new top scope gets it on its first focusable area; a
//   dialog that opens remembers where the focus was and gives it back there when it closes
//   (when that area is still laid out). An area that goes away under the focus hands it to
//   the next focusable area of the last frame that is still there (or else the one before).
//   A mouse user, whose clicks clear the focus, never gets a focus ring from these rules.
// - Activate and Focus do for an assistive client what Enter and Tab do: click, or focus
//   (bringing into view), a focusable area of the last frame named by its owner. Reveal
//   and ScrollBy move a scroll area of the last frame without touching the focus: Reveal
//   the way focus by Tab does, ScrollBy the way the wheel does.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/toolkit/geom.h"
#include "internal/toolkit/ops.h"

namespace quorvex::toolkit {

struct PointerEvent {
  enum class Kind { kMove, kPress, kRelease, kScroll, kLeave };
  Kind kind = Kind::kMove;
  PointF pos;        // window pixels
  float scroll = 0;  // kScroll: pixels; positive moves content up (towards later items)
};

struct KeyEvent {
  enum class Key {
    kTab,
    kEnter,
    kSpace,
    kEscape,
    kUp,
    kDown,
    kPageUp,
    kPageDown,
    kHome,
    kEnd,
    kOther
  };
  Key key = Key::kOther;
  bool shift = false;
};

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Each router has a process-unique id; Find gives the live router with that id, or null
  // once it is gone. Lets widget state keep a safe reference to the router it was laid
  // out with.
  uint64_t id() const { return id_; }
  static Input* Find(uint64_t id);

  // Event routing; each returns true when a frame is needed to show its effect.
  bool Pointer(const PointerEvent& e);
  bool Key(const KeyEvent& e);
  bool Activate(const void* tag);
  bool Focus(const void* tag);
  // A screen reader listens (or no longer does): focus is then kept on a control at all times.
  void SetAssistive(bool on) { assistive_ = on; }
  // The window became active: while a reader listens and nothing has the focus, the top
  // scope's first focusable area takes it. True when the focus moved.
  bool FocusFirst();
  // rect is relative to where the scroll area scroller lay in the last frame.
  bool Reveal(const void* scroller, RectF rect);
  // px from where the last frame left it, added to what was asked since; with replace, in
  // place of it (a move to an absolute place, worked out from the last frame).
  bool ScrollBy(const void* scroller, float px, bool replace = false);

  // Ends a frame: drops untaken events and takes the frame's areas and cursor areas.
  // Returns true when the hover changed under the new areas (a frame is needed).
  bool EndFrame(const Ops& ops);

  // The cursor for the pointer's position over the last frame.
  Cursor CurrentCursor() const { return cursor_; }

  // Widget side (during a frame).
  int TakeClicks(const void* tag);
  int PendingClicks(const void* tag) const;
  float TakeScroll(const void* tag);
  // Where the area focused by Tab lay in the last frame, relative to the scroll area tag
  // that holds it; none when focus did not move into it.
  std::optional<RectF> TakeReveal(const void* tag);
  bool Hovered(const void* tag) const { return tag != nullptr && hovered_ == tag; }
  bool Pressed(const void* tag) const { return tag != nullptr && pressed_ == tag; }
  bool Focused(const void* tag) const { return tag != nullptr && focused_ == tag; }

  // Areas of the last frame in window pixels (for the router and tests).
  struct AreaEntry {
    RectF rect;  // window pixels (bounding box after transforms and clips)
    const void* tag;
    AreaKind kind;
    bool focusable;
    bool cancel = false;
    const void* scroller = nullptr;  // the innermost scroll area holding it
    RectF inScroller{};              // its whole rectangle relative to that area
    int scope = -1;                  // the innermost focus scope holding it (scopes())
  };
  struct ScopeEntry {
    uint64_t id;
    bool modal;
    int parent;  // the enclosing scope's index, or -1
  };
  struct CursorEntry {
    RectF rect;
    Cursor cursor;
  };

 private:
  struct Pending {
    int clicks = 0;
    float scroll = 0;
    std::optional<RectF> reveal;
  };
  const AreaEntry* TopArea(PointF p) const;
  const AreaEntry* TopScrollArea(PointF p) const;
  bool IsScrollArea(const void* tag) const;
  bool UpdateHover();
  bool ScrollKey(KeyEvent::Key k);
  std::vector<const void*> FocusOrder() const;
  bool Laid(const void* tag) const;
  // The top scope's index in scopes_, or -1 when the frame has none.
  int TopScope() const;
  // The first focusable area inside scope (any area when scope < 0); null when none.
  const void* FirstIn(int scope) const;
  // After a frame's areas replaced the last one's: moves the focus by the scope rules.
  bool FollowScopes(const std::vector<const void*>& oldOrder, uint64_t oldTop);
  // Focuses tag and asks its scroll area, if any, to bring it into view.
  void MoveFocus(const void* tag);

  uint64_t id_;
  std::vector<AreaEntry> areas_;
  std::vector<CursorEntry> cursors_;
  std::unordered_map<const void*, Pending> pending_;
  PointF pos_;
  bool inside_ = false;
  const void* hovered_ = nullptr;
  const void* pressed_ = nullptr;
  const void* dragging_ = nullptr;
  float drag_y_ = 0;
  const void* focused_ = nullptr;
  std::vector<ScopeEntry> scopes_;
  uint64_t top_ = 0;  // the last frame's top scope id, 0 = none
  // Open dialogs' scopes, innermost last, each with the area that had the focus before it.
  std::vector<std::pair<uint64_t, const void*>> openers_;
  bool assistive_ = false;
  Cursor cursor_ = Cursor::kDefault;
};

}  // namespace quorvex::toolkit
