// Small geometry types shared by the toolkit: whole-pixel points and rectangles for layout,
// float points for paths, and the two layout axes.
#pragma once

namespace quorvex::toolkit {

enum class Axis { kHorizontal, kVertical };

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct PointF {
  float x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// [min, max) on both axes.
struct Rect {
  Point min, max;
  int Dx() const { return max.x - min.x; }
  int Dy() const { return max.y - min.y; }
  bool Contains(PointF p) const {
    return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct RectF {
  PointF min, max;
  float Dx() const { return max.x - min.x; }
  float Dy() const { return max.y - min.y; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

}  // namespace quorvex::toolkit
