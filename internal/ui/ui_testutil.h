// Helpers for the ui tests: a layout context over a fresh op list, and look-ups in it.
#pragma once

#include <vector>

#include "internal/toolkit/layout.h"
#include "internal/toolkit/ops.h"

namespace quorvex::ui::testing {

// A context at scale over its own op list, with the given constraints and no input.
struct Canvas {
  toolkit::Ops ops;
  toolkit::Context ctx;
  explicit Canvas(float scale, toolkit::Constraints c = {}) {
    ctx.ops = &ops;
    ctx.pxPerDp = ctx.pxPerSp = scale;
    ctx.constraints = c;
  }
  // The ops of one kind, in paint order, as recorded (not expanded).
  std::vector<toolkit::Ops::Op> Of(toolkit::Ops::Kind k) const {
    std::vector<toolkit::Ops::Op> out;
    for (const auto& op : ops.ops())
      if (op.kind == k) out.push_back(op);
    return out;
  }
};

}  // namespace quorvex::ui::testing
