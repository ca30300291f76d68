#include <gtest/gtest.h>

#include <cmath>

#include "internal/toolkit/headless.h"
#include "internal/ui/screens.h"
#include "internal/ui/ui_testutil.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using Kind = tk::Ops::Kind;
using testing::theme;

// One frame of a screen alone in a body of w x h px, with input (so areas are registered).
struct body {
  tk::HeadlessWindow win;
  tk::Dimensions dims;
  body(int w, int h, const std::function<tk::Dimensions(tk::Context&)>& screen) : win(w, h, 1) {
    win.Frame([&](tk::Context& ctx) { dims = screen(ctx); });
  }
  std::vector<testing::Placed> Of(Kind k) const { return testing::WalkedOf(win.ops(), k); }
};

TEST(ScreenBusy, SpinnerAndAStatusOfAtMostTwoLinesAtTheTop) {
  const std::string three =
      "Scanning installed apps\u2026 the first line of a status long enough to wrap, then a "
      "second line that also fills the whole width of the body, and a third line that must "
      "not be shown at all because the status keeps two lines";
  body b(696, 480, [&](tk::Context& c) { return screenBusy(theme(), three, c); });
  auto texts = b.Of(Kind::kText);
  ASSERT_EQ(texts.size(), 1u);
  auto layout = b.win.ops().text(texts[0].op.begin);
  EXPECT_EQ(layout->lines(), 2);
  EXPECT_TRUE(layout->ellipsized());
  EXPECT_EQ(texts[0].op.color, inkMuted);
  EXPECT_EQ(texts[0].FrameRect().min.x, 22 + 12);
  // The spinner turns by itself: it asks for more frames.
  EXPECT_FALSE(b.Of(Kind::kInvalidate).empty());
  auto arcs = b.Of(Kind::kStrokePath);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].op.color, accent);
  // The row sits at the top: nothing is drawn below the two lines.
  EXPECT_LT(texts[0].FrameRect().min.y + layout->size().y, 60);
}

tk::RectF areaOf(const body& b, const void* tag) {
  for (auto& p : b.Of(Kind::kArea))
    if (p.op.tag == tag) return p.FrameRect();
  return {};
}

TEST(ScreenErr, PanelFillsTheBodyAboveACloseButtonAtTheRightEdge) {
  for (float scale : {1.0f, 1.5f}) {
    Host h;
    const int w = int(696 * scale), hgt = int(480 * scale);
    body b(w, hgt, [&](tk::Context& c) {
      c.pxPerDp = c.pxPerSp = scale;
      return screenErr(theme(), h, "nothing to install", c);
    });
    EXPECT_EQ(b.dims.size, (tk::Point{w, hgt}));
    const tk::RectF close = areaOf(b, &h.close);
    EXPECT_EQ(close.Dx(), std::round(104 * scale)) << scale;
    EXPECT_EQ(close.Dy(), std::round(42 * scale));
    EXPECT_EQ(close.max.x, w);
    EXPECT_EQ(close.max.y, hgt);
    const tk::RectF panel = b.Of(Kind::kFillRRect).at(0).FrameRect();
    EXPECT_EQ(b.Of(Kind::kFillRRect).at(0).op.color, dangerBg);
    EXPECT_EQ(panel.min, (tk::PointF{0, 0}));
    EXPECT_EQ(panel.max.x, w);
    EXPECT_EQ(panel.max.y, close.min.y - std::round(18 * scale));
    EXPECT_EQ(b.Of(Kind::kFillRRect).at(0).op.radii.tl, std::round(14 * scale));
    auto texts = b.Of(Kind::kText);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].op.color, dangerText);
    EXPECT_EQ(texts[0].FrameRect().min,
              (tk::PointF{std::round(16 * scale), std::round(16 * scale)}));
  }
}

TEST(ScreenErr, ShowsEightLinesOfALongErrorAndAnEmptyPanelForNone) {
  Host h;
  std::string longErr = "claude plugin install: exit status 1";
  for (int i = 0; i < 12; ++i) longErr += "\nnpm ERR! line " + std::to_string(i);
  body full(696, 480, [&](tk::Context& c) { return screenErr(theme(), h, longErr, c); });
  auto texts = full.Of(Kind::kText);
  ASSERT_FALSE(texts.empty());
  auto layout = full.win.ops().text(texts[0].op.begin);
  EXPECT_EQ(layout->lines(), 8);
  EXPECT_TRUE(layout->ellipsized());

  body empty(696, 480, [&](tk::Context& c) { return screenErr(theme(), h, "", c); });
  EXPECT_EQ(empty.Of(Kind::kFillRRect).at(0).op.color, dangerBg);
  EXPECT_EQ(areaOf(empty, &h.close).Dx(), 104);
}

}  // namespace
}  // namespace quorvex::ui
