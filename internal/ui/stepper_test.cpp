/*
 * Draws the indicator on a canvas and reads the recorded fills, strokes and texts back to check
 * marker colours, numbers, label weights and positions. drawSteps rebuilds the steps from the
 * order of the ops, so it depends on each marker's fill coming before its check or number, and
 * those before the label. The layout tests compare frame positions instead, across widths and
 * across current steps.
 */
#include "internal/ui/stepper.h"

#include <gtest/gtest.h>

#include "internal/ui/ui_testutil.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using testing::Canvas;
using Kind = tk::Ops::Kind;
using testing::theme;

struct drawnStep {
  tk::Color marker;
  int checks = 0;      // white check strokes inside the marker
  std::string number;  // "" when a check is drawn
  tk::Color numberColor;
  tk::Color labelColor;
  int labelWeight = 0;
};

// The three steps as the stepper drew them, read back from the frame's ops.
std::vector<drawnStep> drawSteps(int current, int width = 696) {
  Canvas cv(1, {{width, 0}, {width, 200}});
  stepper(theme(), current, cv.ctx);
  std::vector<drawnStep> steps;
  for (const auto& p : testing::Walked(cv.ops)) {
    const auto& op = p.op;
    // At scale 1 a marker is 22 x 22 px and starts a new step; a connector is 2 px high and so is
    // passed over.
    if (op.kind == Kind::kFillRRect && op.rect.Dx() == 22 && op.rect.Dy() == 22) {
      drawnStep st;
      st.marker = op.color;
      steps.push_back(st);
    } else if (op.kind == Kind::kStrokePath && !steps.empty()) {
      // A stroke belongs to the latest marker, as the check is the only path the indicator
      // strokes.
      steps.back().checks++;
    } else if (op.kind == Kind::kText && !steps.empty()) {
      std::string text = testing::TextOf(cv.ops, op);
      // Only the first one-character text of a step without a check counts as its number; other
      // text is taken for the label.
      if (steps.back().number.empty() && steps.back().checks == 0 && text.size() == 1) {
        steps.back().number = text;
        steps.back().numberColor = op.color;
      } else {
        steps.back().labelColor = op.color;
        steps.back().labelWeight = testing::WeightOf(cv.ops, op);
      }
    }
  }
  return steps;
}

TEST(Stepper, ShowsDoneActiveAndPendingSteps) {
  struct want {
    tk::Color marker;
    const char* number;
    tk::Color label;
    int weight;
  };
  const want done{stepDone, "", inkMuted, 500}, pending2{stepPending, "2", inkFaint, 500},
      pending3{stepPending, "3", inkFaint, 500};
  struct Case {
    int current;
    std::vector<want> steps;
  };
  const Case cases[] = {
      {1, {{accent, "1", ink, 700}, pending2, pending3}},
      {2, {done, {accent, "2", ink, 700}, pending3}},
      {3, {done, done, {accent, "3", ink, 700}}},
      {4, {done, done, done}},
  };
  for (const Case& c : cases) {
    std::vector<drawnStep> got = drawSteps(c.current);
    ASSERT_EQ(got.size(), 3u) << c.current;
    for (size_t i = 0; i < 3; ++i) {
      const want& w = c.steps[i];
      SCOPED_TRACE("current " + std::to_string(c.current) + ", step " + std::to_string(i + 1));
      EXPECT_EQ(got[i].marker, w.marker);
      EXPECT_EQ(got[i].number, w.number);
      // An empty expected number stands for a done step, which must have exactly one check; a
      // numbered step must have none.
      EXPECT_EQ(got[i].checks, *w.number ? 0 : 1);
      if (*w.number) {
        EXPECT_EQ(got[i].numberColor, w.marker == accent ? white : inkFaint);
      }
      EXPECT_EQ(got[i].labelColor, w.label);
      EXPECT_EQ(got[i].labelWeight, w.weight);
    }
  }
}

TEST(Stepper, ANarrowWindowShrinksOnlyTheConnectors) {
  auto layout = [](int width) {
    Canvas cv(1, {{width, 0}, {width, 200}});
    tk::Dimensions d = stepper(theme(), 1, cv.ctx);
    std::vector<tk::RectF> markers, connectors;
    for (auto& p : cv.Drawn(Kind::kFillRRect)) {
      // Links and markers are both rounded-rectangle fills, so links are told by their colour and
      // markers by their width.
      if (p.op.color == connector)
        connectors.push_back(p.FrameRect());
      else if (p.op.rect.Dx() == 22)
        markers.push_back(p.FrameRect());
    }
    return std::tuple{d, markers, connectors};
  };
  auto [wide, wideMarkers, wideLinks] = layout(696);
  auto [narrow, narrowMarkers, narrowLinks] = layout(576);
  EXPECT_EQ(wide.size.x, 696);
  EXPECT_EQ(narrow.size.x, 576);
  // 20 dp above, 22 dp markers, 24 dp below.
  EXPECT_EQ(wide.size.y, 20 + 22 + 24);
  ASSERT_EQ(wideLinks.size(), 2u);
  ASSERT_EQ(narrowLinks.size(), 2u);
  ASSERT_EQ(narrowMarkers.size(), 3u);
  EXPECT_EQ(narrowMarkers[0].min.x, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(wideLinks[i].Dx() - narrowLinks[i].Dx(), 60) << i;  // 120 px shared equally
    EXPECT_EQ(wideLinks[i].Dy(), 2);                              // 1.5 dp rounds to 2
    EXPECT_GT(narrowLinks[i].Dx(), 0);
    // Between marker and link lie the 9 dp gap, the label and the link's 12 dp inset, so the
    // distance must exceed 12 px.
    EXPECT_EQ(narrowLinks[i].min.x - narrowMarkers[i].max.x > 12, true);
  }
}

TEST(StepConnector, TakesTheWholeMaximumWidthAndAtLeastOnePixel) {
  // 1.5 dp at 1.5 is 2.25 px and rounds down to 2; the second canvas has no width, yet the bar
  // keeps 1 px.
  Canvas cv(1.5, tk::Constraints::Loose({300, 50}));
  EXPECT_EQ(stepConnector(cv.ctx).size, (tk::Point{300, 2}));
  Canvas none(1, tk::Constraints::Loose({0, 50}));
  EXPECT_EQ(stepConnector(none.ctx).size, (tk::Point{1, 2}));
}

TEST(Stepper, MarkersStayPutAsTheActiveStepMoves) {
  for (float scale : {1.0f, 2.0f}) {
    std::vector<float> first;
    for (int current = 1; current <= 4; ++current) {
      // The width grows with the scale, so both runs lay out the same 576 dp: 1152 px at 2.0,
      // where a marker is 44 px.
      Canvas cv(scale, {{int(576 * scale), 0}, {int(576 * scale), 400}});
      stepper(theme(), current, cv.ctx);
      std::vector<float> xs;
      const float s = float(testing::px(scale, 22));
      for (const auto& p : testing::WalkedOf(cv.ops, Kind::kFillRRect))
        if (p.op.rect.Dx() == s && p.op.rect.Dy() == s) xs.push_back(p.FrameRect().min.x);
      ASSERT_EQ(xs.size(), 3u);
      // The positions seen with step 1 active become the reference that the later ones must match
      // exactly.
      if (first.empty()) first = xs;
      EXPECT_EQ(xs, first) << "step " << current << " at " << scale;
    }
  }
}

}  // namespace
}  // namespace quorvex::ui
