/*
 * Checks the theme along its whole path, from font files through faces and shaper to laid-out
 * text. Labels are drawn on a canvas and their text layout is taken back from the ops, which tells
 * the fonts used, the line count and the missing glyphs. The inputs range from the embedded fonts
 * to damaged files and no face at all.
 */
#include "internal/ui/theme.h"

#include <gtest/gtest.h>

#include "assets/assets.h"
#include "internal/ui/ui_testutil.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using testing::Canvas;

TEST(Theme, UsesTheEmbeddedManropeFaces) {
  std::vector<Face> faces = manropeFaces();
  ASSERT_EQ(faces.size(), 5u);
  for (const Face& f : faces) EXPECT_EQ(f.family, "Manrope");
  Theme th = newTheme();
  EXPECT_EQ(th.face, "Manrope");
  EXPECT_EQ(th.bg, pageBg);
  EXPECT_EQ(th.fg, ink);
  EXPECT_EQ(th.contrastBg, accent);
  EXPECT_EQ(th.contrastFg, rgb(0xFFFFFF));
  ASSERT_NE(th.shaper, nullptr);
}

// Damaged files are skipped; with only the bold file left every label is set in it.
TEST(Theme, SkipsFilesThatDoNotParse) {
  auto fonts = assets::ManropeFonts();
  // The first 200 bytes of a font file: present, but cut off too early to parse.
  std::vector<unsigned char> damaged(fonts[0].data, fonts[0].data + 200);
  // Of the three inputs, cut off, whole and empty, only the middle one yields a face, and its data
  // pointer shows which file survived.
  std::vector<std::span<const unsigned char>> files = {
      damaged, {fonts[3].data, fonts[3].size}, std::span<const unsigned char>()};
  std::vector<Face> faces = parseFaces(files);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].file.data(), fonts[3].data);

  Theme th = newThemeFrom(faces);
  EXPECT_EQ(th.face, "Manrope");
  // With one file left, weights 400 and 800 must both resolve to it rather than bring in another
  // font.
  for (int weight : {400, 800}) {
    Canvas cv(1, tk::Constraints::Loose({400, 100}));
    lbl(th, 14, weight, ink, "Install MCP")(cv.ctx);
    auto texts = cv.Of(tk::Ops::Kind::kText);
    ASSERT_EQ(texts.size(), 1u);
    // The theme hands the shaper only the file that parsed.
    auto fonts = cv.ops.text(texts[0].begin)->Fonts();
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0], "embedded:0");
  }
}

TEST(Theme, WithNoFaceTheSystemFontsStillDrawText) {
  Theme th = newThemeFrom({});
  // Without faces newThemeFrom leaves the family empty; the width check below shows that text is
  // laid out all the same.
  EXPECT_EQ(th.face, "");
  Canvas cv(1, tk::Constraints::Loose({400, 100}));
  tk::Dimensions d = lbl(th, 14, 400, ink, "Close")(cv.ctx);
  EXPECT_GT(d.size.x, 0);
}

TEST(Lbl, ALineLimitEndsTheLastLineWithAnEllipsis) {
  Theme th = newTheme();
  tk::Label l = lbl(th, 14, 500, dangerText,
                    "an error text far wider than the little space it is given here");
  // Zero means no limit, so it is the limit of 1 set below that forces the ellipsis within 120 px.
  EXPECT_EQ(l.maxLines, 0);
  EXPECT_EQ(l.align, tk::TextAlign::kStart);
  l.maxLines = 1;
  Canvas cv(1, tk::Constraints::Loose({120, 100}));
  tk::Dimensions d = l(cv.ctx);
  EXPECT_LE(d.size.x, 120);
  auto texts = cv.Of(tk::Ops::Kind::kText);
  ASSERT_EQ(texts.size(), 1u);
  auto layout = cv.ops.text(texts[0].begin);
  EXPECT_EQ(layout->lines(), 1);
  EXPECT_TRUE(layout->ellipsized());
}

TEST(Lbl, TextOutsideTheSubsetComesFromTheFallbackFonts) {
  Theme th = newTheme();
  Canvas cv(1, tk::Constraints::Loose({600, 100}));
  // Cyrillic: outside the subset, yet in the fonts of every desktop and of a bare Wine prefix.
  lbl(th, 14, 500, dangerText,
      "\u0414\u043e\u0441\u0442\u0443\u043f \u0437\u0430\u043f\u0440\u0435\u0449\u0451\u043d")(
      cv.ctx);
  auto texts = cv.Of(tk::Ops::Kind::kText);
  ASSERT_EQ(texts.size(), 1u);
  // A count of 0 means that each letter found a glyph in some font.
  EXPECT_EQ(cv.ops.text(texts[0].begin)->unknownGlyphs(), 0);
}

}  // namespace
}  // namespace quorvex::ui
