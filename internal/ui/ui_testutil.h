// Helpers for the ui tests: the theme, dp in pixels, a layout context over a fresh op list,
// and look-ups in it.
#pragma once

#include <string>
#include <vector>

#include "internal/toolkit/layout.h"
#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/ui/theme.h"

namespace quorvex::ui::testing {

// The theme every ui test draws with, built once.
inline const Theme& theme() {
  static const Theme th = newTheme();
  return th;
}

// dp in whole pixels at scale, rounded as layouts round them.
inline int px(float scale, float dp) {
  toolkit::Context c;
  c.pxPerDp = scale;
  return c.Dp(dp);
}

// An op as a frame ends up drawing it: in paint order, with its transform to frame pixels.
struct Placed {
  toolkit::Ops::Op op;
  toolkit::Affine tf;
  // The op's rectangle in frame pixels (offset transforms only).
  toolkit::RectF FrameRect() const { return {tf.Apply(op.rect.min), tf.Apply(op.rect.max)}; }
};

inline std::vector<Placed> Walked(const toolkit::Ops& ops) {
  struct collector : toolkit::OpVisitor {
    std::vector<Placed> out;
    void Visit(const toolkit::Ops::Op& op, const toolkit::Affine& tf) override {
      out.push_back({op, tf});
    }
  } c;
  toolkit::Walk(ops, c);
  return c.out;
}

// The drawn ops of one kind, in paint order.
inline std::vector<Placed> WalkedOf(const toolkit::Ops& ops, toolkit::Ops::Kind k) {
  std::vector<Placed> out;
  for (auto& p : Walked(ops))
    if (p.op.kind == k) out.push_back(p);
  return out;
}

// A drawn text op's string and weight.
inline std::string TextOf(const toolkit::Ops& ops, const toolkit::Ops::Op& op) {
  return ops.text(op.begin)->text();
}
inline int WeightOf(const toolkit::Ops& ops, const toolkit::Ops::Op& op) {
  return ops.text(op.begin)->weight();
}

// A context at scale over its own op list, with the given constraints and no input.
struct Canvas {
  toolkit::Ops ops;
  toolkit::Context ctx;
  explicit Canvas(float scale, toolkit::Constraints c = {}) {
    ctx.ops = &ops;
    ctx.pxPerDp = ctx.pxPerSp = scale;
    ctx.constraints = c;
  }
  // The ops of one kind, in the order they were recorded (macros not expanded).
  std::vector<toolkit::Ops::Op> Of(toolkit::Ops::Kind k) const {
    std::vector<toolkit::Ops::Op> out;
    for (const auto& op : ops.ops())
      if (op.kind == k) out.push_back(op);
    return out;
  }
  std::vector<Placed> Drawn(toolkit::Ops::Kind k) const { return WalkedOf(ops, k); }
};

}  // namespace quorvex::ui::testing
