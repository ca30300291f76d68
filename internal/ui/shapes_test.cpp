/*
 * Runs the shapes on a test canvas and reads the recorded ops back, comparing the returned size
 * with the geometry, colour or stroke width that was drawn. Scales such as 1.5 bring out the
 * rounding from dp to whole pixels. Each case makes its own canvas, so its ops are not counted in
 * the next.
 */
#include "internal/ui/shapes.h"

#include <gtest/gtest.h>

#include "internal/ui/ui_testutil.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using testing::Canvas;
using Kind = tk::Ops::Kind;
constexpr tk::Color kRed = tk::Rgb(0xFF0000);

TEST(RoundFill, FillsTheMinimumWithTheRadiusLimitedToHalfTheShorterSide) {
  struct Case {
    float scale;
    tk::Point min, max;
    float radiusDp;
    float wantRadius;
  };
  // In the last row 999 dp is far above 21 / 2 = 10, so the height decides; in the third, 10 dp x
  // 1.5 = 15 stays below the limit of 30.
  const Case cases[] = {
      {1, {100, 25}, {100, 25}, 999, 12},  // odd height: 25 / 2 truncates
      {1, {100, 40}, {300, 90}, 10, 10},   // a bar: 10 dp corners, loose max ignored
      {1.5, {90, 60}, {90, 60}, 10, 15},   // 10 dp at 1.5
      {1.5, {90, 21}, {90, 21}, 999, 10},
  };
  for (const Case& c : cases) {
    Canvas cv(c.scale, {c.min, c.max});
    tk::Dimensions d = roundFill(kRed, c.radiusDp, cv.ctx);
    EXPECT_EQ(d.size, c.min);
    EXPECT_EQ(d.baseline, 0);
    auto fills = cv.Of(Kind::kFillRRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (tk::RectF{{0, 0}, {float(c.min.x), float(c.min.y)}}));
    EXPECT_EQ(fills[0].radii.tl, c.wantRadius);
    EXPECT_EQ(fills[0].radii.br, c.wantRadius);
    EXPECT_EQ(fills[0].color, kRed);
  }
}

// Loose constraints have a minimum of 0 x 0, and roundFill sizes itself by the minimum alone, so
// the 200 px maximum has no effect.
TEST(RoundFill, LooseConstraintsPaintNothingAndTakeNoSpace) {
  Canvas cv(1, tk::Constraints::Loose({200, 200}));
  EXPECT_EQ(roundFill(kRed, 999, cv.ctx).size, (tk::Point{0, 0}));
  EXPECT_TRUE(cv.Of(Kind::kFillRRect).empty());
}

TEST(Circle, FillsTheInscribedDiscAndZeroDrawsNothing) {
  Canvas cv(1.5);
  EXPECT_EQ(circle(kRed, 9, cv.ctx).size, (tk::Point{9, 9}));
  auto discs = cv.Of(Kind::kFillEllipse);
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(discs[0].rect, (tk::RectF{{0, 0}, {9, 9}}));

  // A diameter of 0 returns before drawing, so the whole op list must be empty, not just the
  // ellipses.
  Canvas empty(1);
  EXPECT_EQ(circle(kRed, 0, empty.ctx).size, (tk::Point{0, 0}));
  EXPECT_TRUE(empty.ops.ops().empty());
}

TEST(HairlineCol, SpansTheMaximumWidthOneDpHigh) {
  // 1 dp at 1.5 is 1.5 px and rounds up to 2.
  for (auto [scale, wantH] : {std::pair{1.0f, 1}, {1.5f, 2}, {2.0f, 2}}) {
    Canvas cv(scale, tk::Constraints::Loose({640, 300}));
    EXPECT_EQ(hairlineCol(kRed, cv.ctx).size, (tk::Point{640, wantH})) << scale;
    auto bars = cv.Of(Kind::kFillRRect);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].rect, (tk::RectF{{0, 0}, {640, float(wantH)}}));
  }
}

TEST(CrossGlyph, TwoDiagonalsWithAWholePixelStroke) {
  struct Case {
    float scale, sizeDp;
    int wantSide;
    float wantStroke;
  };
  // At 1.5 the side is 9 x 1.5 = 13.5, rounded to 14, and the stroke 1.7 x 1.5 = 2.55, rounded to
  // 3.
  for (const Case& c : {Case{1, 9, 9, 2}, Case{1, 11, 11, 2}, Case{1.5, 9, 14, 3}}) {
    Canvas cv(c.scale);
    EXPECT_EQ(crossGlyph(kRed, c.sizeDp, cv.ctx).size, (tk::Point{c.wantSide, c.wantSide}));
    auto strokes = cv.Of(Kind::kStrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].width, c.wantStroke);
    const auto& cmds = cv.ops.path_cmds();
    // Two move and line pairs make four commands; with fewer, the reads below would run past this
    // stroke.
    ASSERT_EQ(strokes[0].end - strokes[0].begin, 4u);
    const float s = float(c.wantSide);
    const tk::Path::Cmd* p = &cmds[strokes[0].begin];
    EXPECT_EQ(p[0].verb, tk::Path::Verb::kMove);
    EXPECT_EQ(p[0].p[0], (tk::PointF{0, 0}));
    EXPECT_EQ(p[1].p[0], (tk::PointF{s, s}));
    EXPECT_EQ(p[2].verb, tk::Path::Verb::kMove);
    EXPECT_EQ(p[2].p[0], (tk::PointF{s, 0}));
    EXPECT_EQ(p[3].p[0], (tk::PointF{0, s}));
  }
}

TEST(WhiteCheck, AWhitePolylineInATenByEightBox) {
  struct Case {
    float scale;
    tk::Point want;
    float wantStroke;
  };
  for (const Case& c : {Case{1, {10, 8}, 2}, Case{1.5, {15, 12}, 3}}) {
    Canvas cv(c.scale);
    EXPECT_EQ(whiteCheck(cv.ctx).size, c.want);
    auto strokes = cv.Of(Kind::kStrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].width, c.wantStroke);
    EXPECT_EQ(strokes[0].color, tk::Rgb(0xFFFFFF));
    const tk::Path::Cmd* p = &cv.ops.path_cmds()[strokes[0].begin];
    const float w = float(c.want.x), h = float(c.want.y);
    EXPECT_FLOAT_EQ(p[0].p[0].x, 0.08f * w);
    EXPECT_FLOAT_EQ(p[1].p[0].y, 0.88f * h);
    EXPECT_FLOAT_EQ(p[2].p[0].x, 0.92f * w);
  }
}

}  // namespace
}  // namespace quorvex::ui
