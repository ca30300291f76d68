/*
 * Checks the toolkit's pixel rounding, its flex, stack, inset, align and background layout, and
 * the recording and replay of draw ops. A layout test builds a Context over a local Ops, lays out
 * Box widgets of fixed size and reads the painted rectangles back with DrawnRects. A Box can also
 * store the constraints it was handed through a pointer, which shows what the parent passed down.
 * Rectangles come back in paint order, so their indexes test the layering too.
 */
#include <gtest/gtest.h>

#include "internal/toolkit/test_util.h"

namespace quorvex::toolkit {
namespace {

using testing::Box;
using testing::DrawnRects;
using testing::MakeContext;

// 1.25 x 2 = 2.5 must give 3 and 1 x -1.5 must give -2, so halves move away from zero on both
// sides. With scale 0, 10 stays 10.
TEST(Dp, RoundsHalvesAwayFromZero) {
  struct Case {
    float scale, v;
    int want;
  } cases[] = {
      {1, 1.6f, 2},  {1.5f, 9, 14},  {1.5f, 1.7f, 3}, {1.5f, 1, 2},  {0, 10, 10},
      {1.25f, 2, 3}, {1, -1.5f, -2}, {2, 0.25f, 1},   {1, 0.49f, 0},
  };
  for (const Case& c : cases) {
    Context ctx;
    ctx.pxPerDp = ctx.pxPerSp = c.scale;
    EXPECT_EQ(ctx.Dp(c.v), c.want) << c.scale << " x " << c.v;
    EXPECT_EQ(ctx.Sp(c.v), c.want) << c.scale << " x " << c.v;
  }
}

// Lays out a horizontal flex of boxes and reports where each box landed and its size.
struct FlexResult {
  Dimensions dims;
  std::vector<RectF> boxes;
};

// The axis comes from f, so columns run through here too. Callers match boxes to children by
// index, which needs children that paint one rectangle each.
FlexResult RunFlex(Flex f, Constraints cs, const std::vector<FlexChild>& children) {
  Ops ops;
  Context ctx = MakeContext(ops, cs);
  FlexResult r;
  r.dims = f.Layout(ctx, children);
  for (const auto& d : DrawnRects(ops)) r.boxes.push_back(d.rect);
  return r;
}

TEST(Flex, SharesLeftoverByWeightCarryingRounding) {
  struct Case {
    const char* name;
    std::vector<float> weights;  // 0 = rigid box of width 30
    int max;
    std::vector<int> want_widths;
  } cases[] = {
      {"thirds", {1, 1, 1}, 100, {33, 34, 33}},
      {"rigid first", {0, 1, 2}, 100, {30, 23, 47}},
      {"rigid between", {1, 0, 1}, 101, {36, 30, 35}},
      {"quarters of 10", {1, 1, 1, 1}, 10, {3, 2, 3, 2}},
      {"no room", {0, 0, 0, 1}, 80, {30, 30, 20, 0}},
  };
  for (const Case& c : cases) {
    std::vector<FlexChild> kids;
    for (float w : c.weights) {
      if (w == 0) {
        kids.push_back(Rigid(Box{30, 10}));
      } else {
        // The Box asks for width 0, so the width it ends up with comes from the exact main
        // constraint of its share.
        kids.push_back(Flexed(w, Box{0, 10}));
      }
    }
    FlexResult r = RunFlex(Row(), Constraints::Loose({c.max, 50}), kids);
    // ASSERT leaves the test on a mismatch, which keeps the indexing below in range.
    ASSERT_EQ(r.boxes.size(), c.want_widths.size()) << c.name;
    // x sums the widths so far: each box must start where the previous one ended, even when a
    // rigid child sits between flexed ones and is measured before them.
    float x = 0;
    for (size_t i = 0; i < r.boxes.size(); ++i) {
      EXPECT_EQ(r.boxes[i].Dx(), c.want_widths[i]) << c.name << " child " << i;
      EXPECT_EQ(r.boxes[i].min.x, x) << c.name << " child " << i;
      x += r.boxes[i].Dx();
    }
  }
}

TEST(Flex, RigidChildrenGetWhatRemainsAndTheParentsCross) {
  Constraints first, second;
  FlexResult r = RunFlex(Row(), {{0, 40}, {100, 50}},
                         {Rigid(Box{80, 10, 0, {}, &first}), Rigid(Box{80, 10, 0, {}, &second})});
  EXPECT_EQ(first, (Constraints{{0, 40}, {100, 50}}));
  // The first box used 80 of the 100, so 20 remain along the row; the cross range is passed on
  // unchanged.
  EXPECT_EQ(second, (Constraints{{0, 40}, {20, 50}}));
  // The cross minimum stretches the children.
  EXPECT_EQ(r.boxes[0].Dy(), 40);
  EXPECT_EQ(r.boxes[1].Dx(), 20);
  EXPECT_EQ(r.dims.size, (Point{100, 40}));
}

TEST(Flex, ChildThatResetsItsMinimumHugs) {
  Widget hug = [](Context& c) {
    // Dropping the cross minimum of 40 lets the box stay 10 high. The row is still 40 high, so
    // kMiddle puts the box at (40 - 10) / 2 = 15.
    c.constraints.min = {0, 0};
    return Box{10, 10}(c);
  };
  FlexResult r = RunFlex(Row(Alignment::kMiddle), {{0, 40}, {100, 50}}, {Rigid(hug)});
  EXPECT_EQ(r.boxes[0], (RectF{{0, 15}, {10, 25}}));
  EXPECT_EQ(r.dims.size, (Point{10, 40}));
}

TEST(Flex, SpacingSpendsFreeMainSpaceOnlyAboveTheMinimum) {
  struct Case {
    Spacing s;
    std::vector<float> want_x;
  } cases[] = {
      {Spacing::kEnd, {0, 10}},     {Spacing::kStart, {80, 90}},  {Spacing::kSides, {40, 50}},
      {Spacing::kBetween, {0, 90}}, {Spacing::kEvenly, {26, 62}}, {Spacing::kAround, {20, 70}},
  };
  // The minimum of 100 less two boxes of 10 leaves 80 to spend. kEvenly cuts it in three, 26 in
  // whole pixels, giving 26 and 26 + 10 + 26 = 62. kAround puts 80 / 4 = 20 at each outer edge and
  // twice that between the boxes: 20 and 20 + 10 + 40 = 70.
  for (const Case& c : cases) {
    FlexResult r = RunFlex(Flex{Axis::kHorizontal, c.s}, {{100, 0}, {100, 50}},
                           {Rigid(Box{10, 10}), Rigid(Box{10, 10})});
    ASSERT_EQ(r.boxes.size(), 2u);
    EXPECT_EQ(r.boxes[0].min.x, c.want_x[0]) << static_cast<int>(c.s);
    EXPECT_EQ(r.boxes[1].min.x, c.want_x[1]) << static_cast<int>(c.s);
    EXPECT_EQ(r.dims.size.x, 100);
  }
  // Without a main minimum there is nothing to spend.
  FlexResult loose = RunFlex(Flex{Axis::kHorizontal, Spacing::kStart},
                             Constraints::Loose({100, 50}), {Rigid(Box{10, 10})});
  EXPECT_EQ(loose.boxes[0].min.x, 0);
  EXPECT_EQ(loose.dims.size.x, 10);
}

TEST(Flex, CrossAlignment) {
  struct Case {
    Alignment a;
    float want_small_y;
  } cases[] = {
      {Alignment::kStart, 0},
      {Alignment::kEnd, 20},
      {Alignment::kMiddle, 10},
      {Alignment::kBaseline, 18},
  };
  for (const Case& c : cases) {
    // Small: 10 high, baseline 2 above its bottom; tall: 30 high, baseline 4 above.
    FlexResult r = RunFlex(Row(c.a), Constraints::Loose({100, 100}),
                           {Rigid(Box{10, 10, 2}), Rigid(Box{10, 30, 4})});
    // The tall box has its baseline 30 - 4 = 26 below its top, the small one 10 - 2 = 8, so
    // kBaseline moves the small box down by 18.
    EXPECT_EQ(r.boxes[0].min.y, c.want_small_y) << static_cast<int>(c.a);
    EXPECT_EQ(r.boxes[1].min.y, 0) << static_cast<int>(c.a);
    EXPECT_EQ(r.dims, (Dimensions{{20, 30}, 4})) << static_cast<int>(c.a);
  }
}

TEST(Flex, VerticalResultClampedIntoConstraints) {
  FlexResult r = RunFlex(Column(), {{50, 0}, {60, 25}}, {Rigid(Box{10, 20}), Rigid(Box{10, 20})});
  // The first box takes 20 of the 25 available, so the second is cut to 5.
  EXPECT_EQ(r.boxes[1].min.y, 20);
  EXPECT_EQ(r.boxes[1].Dy(), 5);
  EXPECT_EQ(r.boxes[0].Dx(), 50);  // cross minimum
  EXPECT_EQ(r.dims.size, (Point{50, 25}));
}

TEST(Stack, SizesAndPlacesLayers) {
  Ops ops;
  Context ctx = MakeContext(ops, {{0, 0}, {200, 200}});
  Constraints expanded;
  // The expanded child is listed first but laid out after the stacked ones, because its minimum is
  // their largest size on each axis: 30 from one, 40 from the other. Its Box asks for 0 x 0 and so
  // fills just that minimum.
  Dimensions d = Stack{Direction::kCenter}.Layout(
      ctx, {Expanded(Box{0, 0, 0, {}, &expanded}), Stacked(Box{30, 20}), Stacked(Box{10, 40})});
  EXPECT_EQ(d.size, (Point{30, 40}));
  EXPECT_EQ(expanded, (Constraints{{30, 40}, {200, 200}}));
  auto rects = DrawnRects(ops);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].rect, (RectF{{0, 0}, {30, 40}}));  // painted first, at the bottom
  EXPECT_EQ(rects[1].rect, (RectF{{0, 10}, {30, 30}}));
  EXPECT_EQ(rects[2].rect, (RectF{{10, 0}, {20, 40}}));

  Ops ops2;
  Context tight = MakeContext(ops2, {{100, 100}, {100, 100}});
  Constraints stacked;
  // The stacked child gets min 0 even under exact constraints, so it keeps 30 x 20 while the stack
  // takes 100 x 100; kSE then puts it at (100 - 30, 100 - 20).
  d = Stack{Direction::kSE}.Layout(tight, {Stacked(Box{30, 20, 0, {}, &stacked})});
  EXPECT_EQ(stacked, (Constraints{{0, 0}, {100, 100}}));
  EXPECT_EQ(d.size, (Point{100, 100}));
  EXPECT_EQ(DrawnRects(ops2)[0].rect, (RectF{{70, 80}, {100, 100}}));
}

TEST(Inset, ShrinksMaxKeepsMinOffsetsChild) {
  struct Case {
    const char* name;
    Constraints in;
    Inset inset;
    Constraints want_child;
    Point want_size;
    PointF want_at;
  } cases[] = {
      {"exact",
       {{100, 100}, {100, 100}},
       Inset::All(10),
       {{80, 80}, {80, 80}},
       {100, 100},
       {10, 10}},
      {"min kept", {{50, 0}, {100, 100}}, Inset{1, 2, 3, 4}, {{50, 0}, {93, 97}}, {57, 3}, {3, 1}},
      {"no room", {{0, 0}, {10, 100}}, Inset{0, 0, 8, 8}, {{0, 0}, {0, 100}}, {0, 0}, {0, 0}},
  };
  // In the "min kept" row max loses 3 + 4 across and 1 + 2 down, the child takes its minimum of 50
  // x 0 and the result is 57 x 3. In "no room" 8 + 8 exceeds 10, so x gets max 0, no offset and no
  // added width.
  for (const Case& c : cases) {
    Ops ops;
    Context ctx = MakeContext(ops, c.in);
    Constraints seen;
    Dimensions d = c.inset.Layout(ctx, Box{0, 0, 0, {}, &seen});
    EXPECT_EQ(seen, c.want_child) << c.name;
    EXPECT_EQ(d.size, c.want_size) << c.name;
    EXPECT_EQ(DrawnRects(ops)[0].rect.min, c.want_at) << c.name;
  }
}

TEST(AlignAndBackground, CentreAndExactBackground) {
  Ops ops;
  Context ctx = MakeContext(ops, {{100, 60}, {100, 60}});
  Constraints seen;
  Dimensions d = Center(ctx, Box{20, 10, 0, {}, &seen});
  EXPECT_EQ(seen, (Constraints{{0, 0}, {100, 60}}));
  EXPECT_EQ(d.size, (Point{100, 60}));
  EXPECT_EQ(DrawnRects(ops)[0].rect, (RectF{{40, 25}, {60, 35}}));

  Ops ops2;
  Context loose = MakeContext(ops2, {{0, 0}, {100, 100}});
  Constraints bg_seen;
  // The background asks for 0 x 0, so its size can come only from the content's; its colour tells
  // the two rectangles apart.
  d = Background(loose, Box{0, 0, 0, Color{1, 0, 0, 255}, &bg_seen}, Box{30, 20});
  EXPECT_EQ(d.size, (Point{30, 20}));
  EXPECT_EQ(bg_seen, Constraints::Exact({30, 20}));
  auto rects = DrawnRects(ops2);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].color, (Color{1, 0, 0, 255}));  // background first, under the content
}

TEST(Ops, ReplayDrawsRecordingShiftedAndOnlyWhereReplayed) {
  Ops ops;
  ops.FillRRect({{0, 0}, {1, 1}}, {}, Color{1, 1, 1, 255});
  auto rec = ops.Record();
  ops.PushOffset({5, 0});
  ops.FillRRect({{0, 0}, {2, 2}}, {}, Color{2, 2, 2, 255});
  ops.PopTransform();
  Ops::Macro m = ops.Stop(rec);
  ops.Replay(m, {10, 20});
  ops.PushOffset({100, 100});
  // The enclosing transform, the replay offset and the recording's own shift add up: 100 + 1 + 5 =
  // 106 across, 100 + 1 = 101 down.
  ops.Replay(m, {1, 1});
  ops.PopTransform();
  auto rects = DrawnRects(ops);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].rect.min, (PointF{0, 0}));
  EXPECT_EQ(rects[1].rect, (RectF{{15, 20}, {17, 22}}));
  EXPECT_EQ(rects[2].rect, (RectF{{106, 101}, {108, 103}}));

  // Nested recordings replay relative to their parent.
  Ops n;
  auto outer = n.Record();
  auto inner = n.Record();
  n.FillRRect({{0, 0}, {1, 1}}, {}, Color{});
  Ops::Macro im = n.Stop(inner);
  // The inner replay must come before the outer Stop, so that the call lies inside the outer
  // range.
  n.Replay(im, {3, 3});
  Ops::Macro om = n.Stop(outer);
  n.Replay(om, {10, 10});
  auto nr = DrawnRects(n);
  ASSERT_EQ(nr.size(), 1u);
  EXPECT_EQ(nr[0].rect.min, (PointF{13, 13}));
}

}  // namespace
}  // namespace quorvex::toolkit
