// Stock widgets and paint helpers built on the layout vocabulary.
#pragma once

#include "internal/toolkit/color.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/ops.h"
#include "internal/toolkit/semantics.h"

namespace quorvex::toolkit {

// Paints the whole current clip area (the entire window unless clipped).
void Fill(Context& ctx, Color c);

// Fills the rectangle (0,0)-size.
void FillRect(Ops& ops, Rect r, Color c);

// Draws the content, then strokes a rounded outline of widthDp along the inside edge of the
// content's size: the stroke's outer edge is the content's outline with corner radius
// radiusDp. Returns the content's size.
struct Border {
  Color color;
  float radiusDp = 0;
  float widthDp = 1;
  Dimensions Layout(Context& ctx, const Widget& content) const;
};

// The outline Border draws, as a stroke op in rectangle (0,0)-size (pixels).
void StrokeInside(Ops& ops, Point size, float radius_px, float width_px, Color c);

// An indeterminate busy indicator: a 270-degree arc turning once a second, stroked at a
// quarter of the radius. Its diameter is the larger min constraint, or 24 dp when both are
// 0. While laid out it asks for frames at 25 per second.
struct Spinner {
  Color color;
  Dimensions Layout(Context& ctx) const;
  Dimensions operator()(Context& ctx) const { return Layout(ctx); }
};

// Colour of the keyboard focus ring clickables draw while focused: opaque, and at least 5:1
// against every light surface it is drawn on, so the focused look differs plainly.
inline constexpr Color kFocusRing{0x1D, 0x4E, 0xD8, 255};

// Strokes the focus ring of an area: 2 dp wide, each side its gap (dp) beyond the area's edge
// (negative: inside it); corners follow the area's height up to 8 dp.
void DrawFocusRing(Context& ctx, Rect area, float top, float bottom, float left, float right);

// A semantic node's description (semantics.h) with its role, and its name and description
// when they are not empty.
Semantics Describing(Role role, std::string name = {}, std::string description = {});

// Lays out w inside a semantic node s over w's size; just w while semantics are off.
Dimensions Node(Context& ctx, const Semantics& s, const Widget& w);

// Adds s to the innermost open node; nothing while semantics are off.
void Describe(Context& ctx, const Semantics& s);

// Adds an input area over (0,0)-size that takes the pointer and does nothing with it, so
// the areas beneath (e.g. a backdrop's) get nothing there.
void BlockPointer(Context& ctx, Point size);

}  // namespace quorvex::toolkit
