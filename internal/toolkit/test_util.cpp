/*
 * Lets a test lay out a widget and then inspect the result: MakeContext ties a context to an Ops,
 * Box paints into it and reports the constraints it received, and DrawnRects walks the finished
 * ops for rectangles.
 */
#include "internal/toolkit/test_util.h"

#include "assets/assets.h"

namespace quorvex::toolkit::testing {

namespace {

class RectCollector : public OpVisitor {
 public:
  void Visit(const Ops::Op& op, const Affine& tf) override {
    if (op.kind != Ops::Kind::kFillRRect) return;
    out.push_back({{tf.Apply(op.rect.min), tf.Apply(op.rect.max)}, op.color});
  }
  std::vector<Drawn> out;
};

}  // namespace

std::vector<Drawn> DrawnRects(const Ops& ops) {
  RectCollector c;
  Walk(ops, c);
  return c.out;
}

Dimensions Box::operator()(Context& ctx) const {
  if (seen) *seen = ctx.constraints;
  // With a minimum width of 80, a w of 50 is painted and reported as 80.
  Point sz = ctx.constraints.Constrain({w, h});
  ctx.ops->FillRRect(ToF({{0, 0}, sz}), Radii{}, c);
  return {sz, baseline};
}

Context MakeContext(Ops& ops, Constraints cs, float scale) {
  Context ctx;
  ctx.constraints = cs;
  ctx.pxPerDp = ctx.pxPerSp = scale;
  // The context only points at ops, so ops must outlive it.
  ctx.ops = &ops;
  return ctx;
}

std::vector<std::span<const unsigned char>> ManropeSpans() {
  std::vector<std::span<const unsigned char>> out;
  // The spans point into the asset data; no font bytes are copied.
  for (const assets::Blob& b : assets::ManropeFonts()) out.emplace_back(b.data, b.size);
  return out;
}

}  // namespace quorvex::toolkit::testing
