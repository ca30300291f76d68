// Layout: constraints, dimensions, the per-frame Context and the layout vocabulary.
//
// A widget is any callable Dimensions(Context&). It lays itself out within
// ctx.constraints, draws into ctx.ops at its own origin (0, 0) and returns the size it used,
// which it must keep within the constraints. Parents place children by recording them
// (Ops::Record), then replaying the recording at the child's offset.
//
// Sizes are whole pixels. Dp(v) = round(v * pxPerDp), halves away from zero; a scale of 0
// counts as 1 (Sp likewise with pxPerSp).
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

#include "internal/toolkit/geom.h"
#include "internal/toolkit/ops.h"
#include "internal/toolkit/state.h"

namespace quorvex::toolkit {

class Input;

struct Constraints {
  Point min, max;
  static Constraints Exact(Point size) { return {size, size}; }
  static Constraints Loose(Point max) { return {{0, 0}, max}; }
  // Clamps a size into [min, max] on both axes.
  Point Constrain(Point size) const;
  friend bool operator==(const Constraints&, const Constraints&) = default;
};

// size in pixels; baseline = distance from the bottom edge up to the first text baseline
// (0 when there is no text).
struct Dimensions {
  Point size;
  int baseline = 0;
  friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

// The layout context of one frame. Cheap to copy: parents copy it, change constraints (or
// noInput) and hand the copy to a child.
class Context {
 public:
  Constraints constraints;
  float pxPerDp = 1;
  float pxPerSp = 1;
  std::chrono::steady_clock::time_point now{};
  Ops* ops = nullptr;
  Input* input = nullptr;  // null: nothing receives input (e.g. offscreen rendering)
  bool noInput = false;    // set for subtrees that must take no input this frame

  int Dp(float v) const;
  int Sp(float v) const;
  float DpF(float v) const;  // unrounded pixels
  float SpF(float v) const;

  // True when areas laid out under this context receive input.
  bool InputEnabled() const { return input != nullptr && !noInput; }
  // This context with input disabled.
  Context Disabled() const;

  // Requests another frame as soon as this one is done (or after delay).
  void Invalidate() const;
  void InvalidateAfter(std::chrono::nanoseconds delay) const;

  // Shows cursor c over the innermost clickable being laid out, or over (0,0)-max when
  // there is none. Does nothing without input.
  void SetCursor(Cursor c) const;

 private:
  friend struct Clickable;
  Cursor* cursor_slot_ = nullptr;  // set by the enclosing clickable for its content
};

using Widget = std::function<Dimensions(Context&)>;

// Lays out w under constraints, recorded; returns its size and the recording for Replay.
struct Recorded {
  Dimensions dims;
  Ops::Macro macro;
};
Recorded Measure(Context& ctx, const Widget& w);
Recorded Measure(Context& ctx, Constraints c, const Widget& w);

// ---- Flex: a row or column ----

enum class Spacing { kEnd, kStart, kSides, kAround, kBetween, kEvenly };
enum class Alignment { kStart, kEnd, kMiddle, kBaseline };

struct FlexChild {
  bool flexed = false;
  float weight = 0;
  Widget widget;
};
inline FlexChild Rigid(Widget w) {
  return {false, 0, std::move(w)};
}
inline FlexChild Flexed(float weight, Widget w) {
  return {true, weight, std::move(w)};
}

// Rigid children first, in order, each with main [0, remaining] and the parent's cross
// [min, max]; then flexed children, each with an exact main size = its weighted share of
// the leftover (rounding carried from one to the next, capped at what remains). Free main
// space exists only when the main minimum exceeds the content; Spacing spends it (end by
// default). Cross size = max(cross min, largest child); Alignment places children across.
struct Flex {
  Axis axis = Axis::kHorizontal;
  Spacing spacing = Spacing::kEnd;
  Alignment alignment = Alignment::kStart;
  float weightSum = 0;  // 0: the sum of the children's weights

  Dimensions Layout(Context& ctx, std::initializer_list<FlexChild> children) const;
  Dimensions Layout(Context& ctx, const std::vector<FlexChild>& children) const;
};
inline Flex Row(Alignment a = Alignment::kStart, Spacing s = Spacing::kEnd) {
  return {Axis::kHorizontal, s, a};
}
inline Flex Column(Alignment a = Alignment::kStart, Spacing s = Spacing::kEnd) {
  return {Axis::kVertical, s, a};
}

// ---- Stack: layers ----

enum class Direction { kNW, kN, kNE, kE, kSE, kS, kSW, kW, kCenter };

struct StackChild {
  bool expanded = false;
  Widget widget;
};
inline StackChild Stacked(Widget w) {
  return {false, std::move(w)};
}
inline StackChild Expanded(Widget w) {
  return {true, std::move(w)};
}

// Stacked children get min 0 and the parent's max; expanded children then get the largest
// stacked size so far as min. The size is the largest child clamped into the constraints;
// children are placed by alignment and painted in order (first at the bottom).
struct Stack {
  Direction alignment = Direction::kNW;
  Dimensions Layout(Context& ctx, std::initializer_list<StackChild> children) const;
  Dimensions Layout(Context& ctx, const std::vector<StackChild>& children) const;
};

// ---- Single-child wrappers ----

// Insets in dp. Max shrinks by the insets (an axis whose max would go negative gets max 0
// and drops its insets); min is only clamped to the new max. The child sits at (left, top);
// the result is its size plus the insets.
struct Inset {
  float top = 0, bottom = 0, left = 0, right = 0;
  static Inset All(float v) { return {v, v, v, v}; }
  static Inset Sym(float vertical, float horizontal) {
    return {vertical, vertical, horizontal, horizontal};
  }
  Dimensions Layout(Context& ctx, const Widget& w) const;
};

// Clears the min on the axes it positions on (both for kCenter, x for kE/kW, y for kN/kS),
// lays out the child, takes max(child, original min) and places the child in it.
Dimensions Align(Context& ctx, Direction d, const Widget& w);
inline Dimensions Center(Context& ctx, const Widget& w) {
  return Align(ctx, Direction::kCenter, w);
}

// Lays out content, then background with the content's size as exact constraints, below it.
Dimensions Background(Context& ctx, const Widget& background, const Widget& content);

// Empty space of w x h dp (a fixed gap).
Dimensions Gap(Context& ctx, float w_dp, float h_dp);
inline Widget GapW(float dp) {
  return [dp](Context& c) { return Gap(c, dp, 0); };
}
inline Widget GapH(float dp) {
  return [dp](Context& c) { return Gap(c, 0, dp); };
}

// Takes the constraints' min and draws nothing (an empty layer).
Dimensions Empty(Context& ctx);

// Lays out w with exact constraints of size (each axis clamped into the incoming ones).
Dimensions Sized(Context& ctx, Point size, const Widget& w);

}  // namespace quorvex::toolkit
