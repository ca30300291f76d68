// Widget interaction state: the only toolkit data that persists between frames.
//
// Owners (the UI host and its rows) keep these structs for as long as the widget is shown;
// a default-constructed value is always valid. Everything here is touched only on the window
// thread, during a frame (Layout) or between frames by the owner (Clicked, Update, value).
//
// Rules:
// - Pointer and key events are routed between frames to the areas laid out in the last
//   drawn frame. The owner reads a click with Clicked() at the start of the next frame
//   (before laying the widget out again); a click is seen once. Laying a Clickable out
//   drops the clicks nobody read, and a widget not laid out in the last frame gets none.
// - A Toggle flips itself on its own clicks while it is laid out, before its content is
//   laid out, so the content already shows the new value; Update() tells the owner once.
// - A List keeps its scroll position here; wheel and drag move it while it is laid out, and
//   focus moved by Tab onto a control in it scrolls just enough to show that control. An
//   assistive client moves it the same ways through the router (Input::ScrollBy, Reveal);
//   a vertical List's node tells it the list's extent for that.
// - Each of them opens a semantic node keyed by itself (semantics.h): a Clickable is a push
//   button, a Toggle a check box, a List a list of list items (or a scroll pane); what its
//   content draws or describes fills the node in. Laid out without input, a Clickable's node
//   is disabled.
// - A focused Clickable draws a focus ring 2 dp thick in kFocusRing around its area, clear of
//   what the area holds (DrawFocusRing). Focus comes only from the keyboard (or an assistive
//   client), so a mouse user never sees it.
#pragma once

#include <cstdint>
#include <functional>

#include "internal/toolkit/geom.h"
#include "internal/toolkit/semantics.h"

namespace quorvex::toolkit {

class Context;
struct Dimensions;
using Widget = std::function<Dimensions(Context&)>;

struct Clickable {
  // Consumes one click made on this area since it was last laid out; false when none.
  bool Clicked();
  // True when Clicked() would return true (does not consume).
  bool HasClicks() const;
  // The pointer was over this area (topmost) when it was last laid out.
  bool Hovered() const { return hovered_; }
  // A press that began on this area is still held.
  bool Pressed() const { return pressed_; }

  // How the area takes part beyond the pointer; the owner sets these before laying it out.
  // keyboard = false: pointer clicks only: no focus and no semantic node (a backdrop).
  bool keyboard = true;
  // pointer = false: for the keyboard only: a focus stop the pointer passes through to what
  // lies beneath (a section of text a screen reader reads as the focus reaches it).
  bool pointer = true;
  // Its node's role; kNone gives its focus to the node it lies in (a list's element).
  Role role = Role::kButton;
  // ring = false: no focus ring (a text to read that runs to the edges of a clipped list,
  // where a ring would cover its letters; the list shows it by scrolling it into view).
  bool ring = true;
  // Escape clicks it while it is laid out (the one painted last wins): a dialog's close.
  bool cancel = false;
  // The gaps between the area's edges and its focus ring in dp; negative puts the ring inside
  // (for areas as wide as a container that clips). A link that ends a sentence takes none on
  // the left, where the sentence's last letter is near.
  struct RingGap {
    float top = 2, bottom = 2, left = 2, right = 2;
  } ringGap;
  // The area holds the keyboard focus (Tab); Enter or Space clicks it.
  bool Focused() const { return focused_; }

  // Lays out content and makes its area clickable and focusable; drops clicks not read
  // since the last layout. Content may call ctx.SetCursor(Cursor::kHand) to show the hand
  // over the area. Under a "no input" context the content is laid out and nothing is
  // registered, so the area gets no clicks.
  Dimensions Layout(Context& ctx, const Widget& content);

 private:
  friend struct Toggle;
  void Update(Context& ctx);
  Dimensions LayoutArea(Context& ctx, const Widget& content, Role role = Role::kButton,
                        uint32_t states = 0);

  int TakeAll();

  uint64_t input_id_ = 0;  // the router this area was last laid out with
  int pending_ = 0;        // clicks taken from the router, not yet read
  bool hovered_ = false;
  bool pressed_ = false;
  bool focused_ = false;
};

struct Toggle {
  bool value = false;
  Clickable click;

  // True once after the value flipped in a Layout; cleared by the call.
  bool Update();
  bool Hovered() const { return click.Hovered(); }
  bool Pressed() const { return click.Pressed(); }
  bool Focused() const { return click.Focused(); }

  // Flips value for each click meant for this toggle (asking for another frame when it did,
  // since widgets laid out earlier saw the old value), then lays out content as a clickable.
  Dimensions Layout(Context& ctx, const Widget& content);

 private:
  bool changed_ = false;
};

// A scrolling list of elements along one axis (vertical unless told). Position is the first
// visible element and how many pixels of it are scrolled out of view.
struct List {
  Axis axis = Axis::kVertical;
  // What it is to a screen reader: kList (each element a list item) or kScrollPane.
  Role role = Role::kList;
  struct Position {
    int first = 0;
    int offset = 0;
    bool atEnd = false;  // the last element's end was visible in the last layout
  } position;
  // Measures of the last layout along the axis, in pixels: all elements together, the part
  // shown, and how far the shown part starts into the elements.
  struct Extent {
    int total = 0, view = 0, scroll = 0;
  } extent;
  // Pixels at each end that a control brought into view for keyboard focus keeps clear of
  // (what the owner draws over the edges, such as fades).
  struct Margins {
    int before = 0, after = 0;
  } revealMargins;

  // Lays out elements [0, count) from the kept position, fills the offered main size, clips
  // to it, and takes wheel and drag scrolling over its area. The focusable areas of elements
  // out of view stay in the focus order. Returns the size it covered.
  Dimensions Layout(Context& ctx, int count,
                    const std::function<Dimensions(Context&, int)>& element);
};

}  // namespace quorvex::toolkit
