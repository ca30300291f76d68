#include "assets/assets.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::assets {
namespace {

// Every character the wizard writes in its own words.
std::vector<FT_ULong> WizardCharacters() {
  const std::pair<FT_ULong, FT_ULong> ranges[] = {
      {0x0D, 0x0D},     {0x20, 0x7E},     {0xA0, 0xFF},     {0x102, 0x102},   {0x131, 0x131},
      {0x152, 0x153},   {0x2C6, 0x2C6},   {0x2DA, 0x2DA},   {0x2DC, 0x2DC},   {0x2013, 0x2014},
      {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2022, 0x2022}, {0x2026, 0x2026}, {0x2039, 0x203A},
      {0x2044, 0x2044}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0x2191, 0x2191}, {0x2193, 0x2193},
      {0x2212, 0x2212}, {0x2215, 0x2215}};
  std::vector<FT_ULong> out;
  for (auto [lo, hi] : ranges) {
    for (FT_ULong c = lo; c <= hi; ++c) out.push_back(c);
  }
  return out;
}

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() { FT_Init_FreeType(&lib); }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

TEST(Fonts, FiveManropeWeightsInOrderCoveringTheWizardsCharacters) {
  FtLibrary ft;
  ASSERT_NE(ft.lib, nullptr);
  std::span<const Blob> fonts = ManropeFonts();
  const FT_UShort weights[] = {400, 500, 600, 700, 800};
  ASSERT_EQ(fonts.size(), std::size(weights));
  const std::vector<FT_ULong> chars = WizardCharacters();
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE("font " + std::to_string(i));
    ASSERT_NE(fonts[i].data, nullptr);
    FtFace f;
    ASSERT_EQ(
        FT_New_Memory_Face(ft.lib, fonts[i].data, static_cast<FT_Long>(fonts[i].size), 0, &f.face),
        0);
    EXPECT_EQ(std::string(f.face->family_name), "Manrope");
    EXPECT_FALSE(f.face->style_flags & FT_STYLE_FLAG_ITALIC);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(os2->usWeightClass, weights[i]);
    FT_ULong glyf_len = 0;  // TrueType outlines, not CFF
    EXPECT_EQ(FT_Load_Sfnt_Table(f.face, TTAG_glyf, 0, nullptr, &glyf_len), 0);
    EXPECT_GT(glyf_len, 0u);
    for (FT_ULong c : chars) {
      EXPECT_NE(FT_Get_Char_Index(f.face, c), 0u) << "U+" << std::hex << c;
    }
    // The ellipsis ends every cut label: it must have an outline, not just a cmap entry.
    ASSERT_EQ(FT_Load_Char(f.face, 0x2026, FT_LOAD_NO_SCALE), 0);
    EXPECT_GT(f.face->glyph->outline.n_points, 0);
  }
}

TEST(Images, UnknownNamesGiveNothing) {
  for (std::string_view name : {"", "nope.png", "LOGO.PNG", "logo", "images/logo.png"}) {
    Blob b = Image(name);
    EXPECT_EQ(b.data, nullptr) << name;
    EXPECT_EQ(b.size, 0u) << name;
  }
}

}  // namespace
}  // namespace quorvex::assets
