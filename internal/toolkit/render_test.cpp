/*
 * Checks the renderer by its output: a test records shapes into an Ops list, has RenderImage draw
 * them at a given size and reads single pixels off the resulting Surface. The border test runs a
 * HeadlessWindow frame instead, to lay out a widget. Expected colours are exact where a pixel lies
 * wholly inside or outside a shape, and have a tolerance where filtering or edge coverage mixes
 * them. Pixels nothing was drawn on must be white.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "assets/assets.h"
#include "internal/toolkit/test_util.h"

namespace quorvex::toolkit {
namespace {

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlue{0, 0, 255, 255};

TEST(Render, StrongReductionsAverageEveryPixel) {
  // Vertical stripes one pixel wide: drawn ten times smaller, every pixel is an even grey.
  // Bilinear filtering alone would sample a few source pixels and show bars.
  const int n = 240;
  std::vector<uint32_t> px(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) px[y * n + x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  const Image img = Image::FromPremultiplied(n, n, std::move(px));
  // Both ratios are even, 240/24 = 10 and 240/40 = 6, so a drawn pixel spans as many white columns
  // as black ones and averages 127.5.
  for (int size : {24, 40}) {
    Ops ops;
    img.Draw(ops, {{0, 0}, {float(size), float(size)}});
    Surface s = RenderImage(ops, size, size);
    for (int y = 2; y < size - 2; ++y) {
      for (int x = 2; x < size - 2; ++x) {
        EXPECT_NEAR(s.Pixel(x, y).r, 128, 12) << size << ": " << x << "," << y;
      }
    }
  }
  // The halved copies are made once and kept.
  EXPECT_EQ(img.data()->Halved(2).get(), img.data()->Halved(2).get());
  // The argument counts halvings and is not a divisor: 240 to 120 to 60.
  EXPECT_EQ(img.data()->Halved(2)->width(), 60);
}

TEST(Render, RoundedRectCorners) {
  Ops ops;
  ops.FillRRect({{0, 0}, {100, 60}}, Radii::All(20), kBlue);
  ops.FillRRect({{0, 70}, {100, 90}}, Radii{0, 999, 0, 0}, kBlue);  // one corner, capped
  Surface s = RenderImage(ops, 100, 100);
  EXPECT_EQ(s.Pixel(0, 0), kWhite);
  // The corner's centre is (20, 20); this pixel's middle is about 23.3 away, beyond the radius of
  // 20, while (10, 10) is about 13.4 away.
  EXPECT_EQ(s.Pixel(3, 3), kWhite);
  EXPECT_EQ(s.Pixel(99, 59), kWhite);
  EXPECT_EQ(s.Pixel(10, 10), kBlue);
  EXPECT_EQ(s.Pixel(50, 0), kBlue);
  EXPECT_EQ(s.Pixel(0, 30), kBlue);
  EXPECT_EQ(s.Pixel(0, 70), kBlue);    // square corner
  EXPECT_EQ(s.Pixel(99, 70), kWhite);  // radius capped at half the height: 10
  EXPECT_EQ(s.Pixel(99, 80), kBlue);
}

// Sum of a stroke's coverage across column x, in pixels.
double Coverage(const Surface& s, int x) {
  double sum = 0;
  // Partly covered pixels add their fraction, so a stroke 3 wide centred on y = 20 gives 0.5 + 1 +
  // 1 + 0.5 = 3. This holds only for black on white, as red alone is read.
  for (int y = 0; y < s.height(); ++y) sum += (255 - s.Pixel(x, y).r) / 255.0;
  return sum;
}

TEST(Render, StrokeWidthFollowsScale) {
  for (float scale : {1.0f, 1.5f, 2.0f}) {
    Context ctx;
    ctx.pxPerDp = scale;
    const int w = ctx.Dp(1.7f);
    Ops ops;
    Path p;
    p.MoveTo({0, 20}).LineTo({100, 20});
    ops.StrokePath(p, static_cast<float>(w), Color{0, 0, 0, 255});
    Surface s = RenderImage(ops, 100, 40);
    EXPECT_NEAR(Coverage(s, 50), w, 0.05) << scale;
    // Dp rounds to whole pixels: 1.7 gives 2, 2.55 gives 3 and 3.4 gives 3.
    EXPECT_EQ(w, scale == 1.0f ? 2 : scale == 1.5f ? 3 : 3);
  }
}

TEST(Render, BorderStrokesAlongTheInsideEdge) {
  HeadlessWindow win(60, 60);
  win.Frame([](Context& ctx) {
    Context c = ctx;
    c.constraints = Constraints::Exact({40, 40});
    Border{Color{0, 0, 0, 255}, 0, 2}.Layout(c, Empty);
  });
  const Surface& s = win.surface();
  EXPECT_EQ(s.Pixel(0, 20), (Color{0, 0, 0, 255}));
  EXPECT_EQ(s.Pixel(1, 20), (Color{0, 0, 0, 255}));
  EXPECT_EQ(s.Pixel(2, 20), kWhite);
  EXPECT_EQ(s.Pixel(39, 20), (Color{0, 0, 0, 255}));
  // A stroke centred on the edge at x = 40 would cover pixels 39 and 40 and leave this one white.
  EXPECT_EQ(s.Pixel(38, 20), (Color{0, 0, 0, 255}));
  EXPECT_EQ(s.Pixel(37, 20), kWhite);
  EXPECT_EQ(s.Pixel(40, 20), kWhite);
}

TEST(Render, ClipsToRoundedRectsAndTransforms) {
  Ops ops;
  ops.PushClip({{0, 0}, {40, 40}}, Radii::All(20));
  ops.Paint(kBlue);
  ops.PopClip();
  ops.PushTransform(Affine::Scale({50, 0}, {2, 2}));
  ops.FillRRect({{50, 0}, {60, 10}}, {}, kBlue);
  // Left in place, the scale would move the ellipse below to y = 100..140, off the surface.
  ops.PopTransform();
  ops.FillEllipse({{0, 50}, {40, 70}}, kBlue);
  Surface s = RenderImage(ops, 100, 100);
  EXPECT_EQ(s.Pixel(2, 2), kWhite);
  EXPECT_EQ(s.Pixel(20, 20), kBlue);
  EXPECT_EQ(s.Pixel(45, 20), kWhite);  // outside the clip
  EXPECT_EQ(s.Pixel(69, 19), kBlue);   // scaled rect covers 50..70
  EXPECT_EQ(s.Pixel(71, 5), kWhite);
  EXPECT_EQ(s.Pixel(20, 60), kBlue);
  EXPECT_EQ(s.Pixel(1, 51), kWhite);
}

TEST(Render, ImagesScaleWithBilinearFiltering) {
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255};
  Image img = Image::FromRGBA(2, 1, rgba, 8);
  ASSERT_FALSE(img.empty());
  Ops ops;
  img.Draw(ops, {{0, 0}, {100, 50}});
  Surface s = RenderImage(ops, 100, 60);
  EXPECT_EQ(s.Pixel(0, 25), (Color{255, 0, 0, 255}));
  EXPECT_EQ(s.Pixel(99, 25), (Color{0, 0, 255, 255}));
  // The source pixels' centres land at x = 25 and 75, so here the blend is about 49% red (125) and
  // 51% blue (130).
  Color mid = s.Pixel(50, 25);
  EXPECT_NEAR(mid.r, 127, 10);
  EXPECT_NEAR(mid.b, 127, 10);
  EXPECT_EQ(s.Pixel(50, 55), kWhite);  // nothing outside the destination

  assets::Blob logo = assets::Image("logo.png");
  auto decoded = Image::DecodePNG({logo.data, logo.size});
  ASSERT_TRUE(decoded.err.ok()) << decoded.err.text();
  EXPECT_EQ(decoded.value.width(), 126);
  const unsigned char junk[] = "not a png";
  auto bad = Image::DecodePNG(junk);
  EXPECT_FALSE(bad.err.ok());
  EXPECT_TRUE(bad.value.empty());
}

TEST(Render, ArcsTurnClockwiseOnScreen) {
  Ops ops;
  Path p;
  constexpr float kPi = 3.14159265f;
  p.MoveTo({50, 50}).Arc({50, 50}, 40, 0, kPi / 2).Close();  // a quarter pie, lower right
  ops.FillPath(p, kBlue);
  Surface s = RenderImage(ops, 100, 100);
  EXPECT_EQ(s.Pixel(70, 70), kBlue);
  EXPECT_EQ(s.Pixel(30, 30), kWhite);
  // With y pointing down, a quarter turned the other way would fill this pixel.
  EXPECT_EQ(s.Pixel(70, 30), kWhite);
}

}  // namespace
}  // namespace quorvex::toolkit
