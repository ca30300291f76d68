#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "internal/toolkit/test_util.h"

namespace quorvex::toolkit {
namespace {

using testing::MakeContext;
using testing::ManropeSpans;

bool AllEmbedded(const std::vector<std::string>& fonts) {
  for (const auto& f : fonts) {
    if (f.rfind("embedded:", 0) != 0) return false;
  }
  return !fonts.empty();
}

class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shaper_ = Shaper::New(ManropeSpans()); }
  static void TearDownTestSuite() { shaper_.reset(); }
  static std::shared_ptr<Shaper> shaper_;

  Label Make(std::string text, int lines, float sp = 14) {
    Label l;
    l.shaper = shaper_;
    l.sizeSp = sp;
    l.text = std::move(text);
    l.maxLines = lines;
    return l;
  }
};
std::shared_ptr<Shaper> TextTest::shaper_;

const char kLong[] =
    "Local MCP server provides AI agents with secure access to a non-custodial wallet";

TEST_F(TextTest, EmbeddedFacesAreUsedAndNamed) {
  EXPECT_EQ(shaper_->family(), "Manrope");
  EXPECT_EQ(shaper_->faces(), 5);
  EXPECT_TRUE(shaper_->error().ok());
  for (int w : {400, 500, 600, 700, 800}) {
    auto l = shaper_->Shape({.text = "Quorvex Setup", .sizePx = 14, .weight = w});
    // Manrope is installed system-wide too; our copies must still win.
    EXPECT_TRUE(AllEmbedded(l->Fonts())) << w;
    EXPECT_EQ(l->unknownGlyphs(), 0);
  }
}

TEST_F(TextTest, CharactersTheEmbeddedFontLacksComeFromTheSystem) {
  // A system error in Russian: Cyrillic is outside the embedded subset but in the fonts
  // of every desktop (and of a bare Wine prefix, unlike CJK).
  auto l = shaper_->Shape(
      {.text =
           "\u0414\u043e\u0441\u0442\u0443\u043f \u0437\u0430\u043f\u0440\u0435\u0449\u0451\u043d",
       .sizePx = 14});
  EXPECT_EQ(l->unknownGlyphs(), 0);
  EXPECT_GT(l->inkWidth(), 10);
  ASSERT_FALSE(l->Fonts().empty());
  EXPECT_FALSE(AllEmbedded(l->Fonts()));
}

TEST(Shaper, SkipsFilesThatAreNotFonts) {
  const unsigned char junk[] = "definitely not a font";
  auto fonts = ManropeSpans();
  std::vector<std::span<const unsigned char>> some = {std::span(junk), fonts[3]};
  auto sh = Shaper::New(some);
  EXPECT_EQ(sh->faces(), 1);
  EXPECT_EQ(sh->family(), "Manrope");
  // Every weight resolves to the one face there is.
  auto l = sh->Shape({.text = "Abc", .sizePx = 14, .weight = 400});
  EXPECT_TRUE(AllEmbedded(l->Fonts()));

  auto none = Shaper::New({});
  EXPECT_EQ(none->faces(), 0);
  EXPECT_EQ(none->family(), "");
  auto sys = none->Shape({.text = "Abc", .sizePx = 14});
  EXPECT_GT(sys->size().x, 0);
  EXPECT_FALSE(AllEmbedded(sys->Fonts()));
}

TEST_F(TextTest, LineLimitsEndWithEllipsis) {
  struct Case {
    const char* name;
    std::string text;
    int max_lines;
    int width;
    int want_lines;
    bool want_ellipsis;
  } cases[] = {
      {"fits", "Cancel", 1, 300, 1, false},
      {"huge width", kLong, 1, 1 << 24, 1, false},
      {"one line cut", kLong, 1, 200, 1, true},
      {"two lines cut", kLong, 2, 200, 2, true},
      {"two lines fit", kLong, 2, 400, 2, false},
      {"no limit wraps", kLong, 0, 200, 3, false},
      {"newline breaks", "first\nsecond", 0, 300, 2, false},
      {"newline within limit", "first\nsecond", 2, 300, 2, false},
      {"newline counts", "first\nsecond\nthird", 2, 300, 2, true},
      {"newline at one line", "first\nsecond", 1, 300, 1, true},
  };
  for (const Case& c : cases) {
    Ops ops;
    Context ctx = MakeContext(ops, Constraints::Loose({c.width, 1000}));
    Dimensions d = Make(c.text, c.max_lines).Layout(ctx);
    auto l =
        shaper_->Shape({.text = c.text, .sizePx = 14, .width = c.width, .maxLines = c.max_lines});
    EXPECT_EQ(l->lines(), c.want_lines) << c.name;
    EXPECT_EQ(l->ellipsized(), c.want_ellipsis) << c.name;
    EXPECT_LE(d.size.x, c.width) << c.name;
    EXPECT_GT(d.size.x, 0) << c.name;
    if (c.want_ellipsis) {
      // The cut line's visible text is narrower than the space, not reported as all of it.
      EXPECT_LE(l->inkWidth(), c.width) << c.name;
    }
  }
}

TEST_F(TextTest, SizesScaleWithTheSpScaleAndBaselineIsFromTheBottom) {
  Ops ops;
  Context one = MakeContext(ops, Constraints::Loose({1000, 1000}), 1);
  Context two = MakeContext(ops, Constraints::Loose({1000, 1000}), 2);
  Dimensions a = Make("Install MCP", 1, 13.5f).Layout(one);
  Dimensions b = Make("Install MCP", 1, 13.5f).Layout(two);
  EXPECT_NEAR(b.size.x, 2 * a.size.x, 2);
  EXPECT_NEAR(b.size.y, 2 * a.size.y, 2);
  // Baseline: the distance from the bottom to the first line's baseline, a few px.
  EXPECT_GT(a.baseline, 0);
  EXPECT_LT(a.baseline, a.size.y / 2);
  EXPECT_EQ(a.size.y - a.baseline,
            shaper_->Shape({.text = "Install MCP", .sizePx = 13.5f, .width = 1000, .maxLines = 1})
                ->baseline());
}

TEST_F(TextTest, LayoutsAreCached) {
  TextParams p{.text = "Cached", .sizePx = 12, .weight = 600, .width = 100, .maxLines = 1};
  auto a = shaper_->Shape(p);
  auto b = shaper_->Shape(p);
  EXPECT_EQ(a.get(), b.get());
  p.weight = 700;
  EXPECT_NE(shaper_->Shape(p).get(), a.get());
}

TEST_F(TextTest, LabelWidthHonoursMinAndAlignsWithinIt) {
  Label l = Make("Hi", 1, 20);
  l.color = Color{0, 0, 0, 255};
  l.align = TextAlign::kMiddle;
  HeadlessWindow win(200, 40);
  Dimensions d;
  win.Frame([&](Context& ctx) {
    Context c = ctx;
    c.constraints = {{200, 0}, {200, 40}};
    d = l.Layout(c);
  });
  EXPECT_EQ(d.size.x, 200);
  int left = -1, right = -1;
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 40; ++y) {
      if (win.surface().Pixel(x, y).r < 128) {
        if (left < 0) left = x;
        right = x;
      }
    }
  }
  ASSERT_GE(left, 0);
  EXPECT_NEAR((left + right) / 2.0, 100, 3);
}

// Everything written to stderr while fn runs.
template <typename Fn>
std::string Stderr(Fn fn) {
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* sink = std::tmpfile();
  // Windows' C library makes temporary files at the drive's root, which a user may not write.
  if (sink == nullptr) {
    close(saved);
    fn();
    return {};
  }
  dup2(fileno(sink), 2);
  fn();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(sink);
  std::string out;
  char buf[512];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, sink)) > 0;) out.append(buf, n);
  std::fclose(sink);
  return out;
}

TEST_F(TextTest, IllFormedTextIsShapedWithReplacementCharactersAndNoComplaint) {
  std::shared_ptr<const TextLayout> l;
  const std::string said = Stderr([&] {
    l = shaper_->Shape({.text = "npm ERR! caf\xE9 \xFF\xFE done", .sizePx = 14, .width = 400});
  });
  EXPECT_EQ(said, "");
  // The cache knows layouts by the text they were shaped from.
  EXPECT_EQ(l.get(), shaper_
                         ->Shape({.text = "npm ERR! caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD done",
                                  .sizePx = 14,
                                  .width = 400})
                         .get());
}

TEST_F(TextTest, TabularFiguresGiveEveryNumberOneWidth) {
  auto width = [&](const char* text, bool tabular) {
    return shaper_->Shape({.text = text, .sizePx = 44, .weight = 800, .tabularFigures = tabular})
        ->size()
        .x;
  };
  // Proportional digits differ, so equal tabular widths show the feature at work.
  EXPECT_NE(width("11%", false), width("00%", false));
  for (const char* n : {"00%", "11%", "47%", "88%", "99%"}) {
    EXPECT_EQ(width(n, true), width("11%", true)) << n;
  }
}

// Columns of frame pixels darker than the white background in rows [y0, y1).
std::pair<int, int> InkColumns(const Surface& s, int y0, int y1) {
  int left = -1, right = -1;
  for (int x = 0; x < s.width(); ++x) {
    for (int y = y0; y < y1; ++y) {
      if (s.Pixel(x, y).r < 160) {
        if (left < 0) left = x;
        right = x;
      }
    }
  }
  return {left, right};
}

TEST_F(TextTest, CutLabelsAreAlignedToo) {
  struct Case {
    const char* name;
    TextAlign align;
    double want_centre;
  } cases[] = {{"middle", TextAlign::kMiddle, 150}, {"end", TextAlign::kEnd, -1}};
  for (const Case& c : cases) {
    // A short first line over a second that is cut: each line aligned within the width.
    Label l = Make("Short one\nand a second line far too long to fit in the room it has", 2, 16);
    l.color = Color{0, 0, 0, 255};
    l.align = c.align;
    HeadlessWindow win(300, 60);
    win.Frame([&](Context& ctx) {
      Context cc = ctx;
      cc.constraints = {{300, 0}, {300, 60}};
      l.Layout(cc);
    });
    auto [left, right] = InkColumns(win.surface(), 0, 18);
    ASSERT_GE(left, 0) << c.name;
    if (c.want_centre > 0) {
      EXPECT_NEAR((left + right) / 2.0, c.want_centre, 3) << c.name;
    } else {
      EXPECT_GE(right, 296) << c.name;
      EXPECT_GT(left, 150) << c.name;
    }
  }
}

TEST_F(TextTest, GlyphsKeepTheirFractionalPositions) {
  // The same word drawn a quarter pixel further right must move its ink by about that much;
  // glyphs snapped to whole pixels would not move at all.
  auto inkCentre = [&](float dx) {
    Ops ops;
    auto l = shaper_->Shape({.text = "Illi", .sizePx = 12.5f, .weight = 700});
    HeadlessWindow win(60, 30);
    win.Frame([&](Context& ctx) { ctx.ops->Text(l, {10 + dx, 5}, Color{0, 0, 0, 255}); });
    double sum = 0, mass = 0;
    for (int x = 0; x < 60; ++x) {
      for (int y = 0; y < 30; ++y) {
        const double ink = 255 - win.surface().Pixel(x, y).r;
        sum += ink * x;
        mass += ink;
      }
    }
    return sum / mass;
  };
  const double base = inkCentre(0);
  // A renderer may still place glyphs on half pixels (Direct2D under Wine does); snapping to
  // whole pixels shows at the half-pixel step all the same.
  for (float dx : {0.25f, 0.5f, 0.75f}) {
    EXPECT_NEAR(inkCentre(dx) - base, dx, 0.3) << dx;
  }
}

}  // namespace
}  // namespace quorvex::toolkit
