#include "assets/assets.h"

#include "internal/base/env.h"
#include "internal/base/testutil.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

struct PngReader {
  Blob blob;
  size_t pos = 0;
  static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
    auto* self = static_cast<PngReader*>(closure);
    if (self->blob.size - self->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, self->blob.data + self->pos, length);
    self->pos += length;
    return CAIRO_STATUS_SUCCESS;
  }
};

struct Surface {
  cairo_surface_t* s;
  ~Surface() { cairo_surface_destroy(s); }
  // Pixel as cairo stores it: premultiplied ARGB in one native-endian word.
  uint32_t At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
};

constexpr uint32_t kClear = 0;
constexpr uint32_t Opaque(uint32_t rgb) {
  return 0xFF000000u | rgb;
}

TEST(Images, EveryImageDecodesAtItsSizeOnItsGround) {
  struct Case {
    const char* name;
    int px;
    uint32_t corner;  // what shows outside the artwork: transparent, or the opaque ground
  };
  const Case cases[] = {
      {"logo.png", 126, Opaque(0xFFFFFF)},
      {"cursor.png", 256, kClear},
      {"claude.png", 256, kClear},
      {"vscode.png", 256, kClear},
      {"codex.png", 256, kClear},
      {"windsurf.png", 256, kClear},
      {"gemini.png", 256, kClear},
      {"copilot.png", 256, kClear},
      {"cline.png", 256, kClear},
      {"roo.png", 256, kClear},
      {"zed.png", 256, kClear},
      {"opencode.png", 256, kClear},
      {"kiro.png", 256, kClear},
      {"lmstudio.png", 256, kClear},
      {"continue.png", 256, kClear},
      {"qwen.png", 256, kClear},
      {"download.png", 48, Opaque(0xFFFFFF)},
      {"checked_box.png", 60, Opaque(0xFFFFFF)},
      {"success_tile.png", 45, Opaque(0xE2F7EF)},
      {"installed_tick.png", 39, Opaque(0xF8FAFC)},
      {"queued_ring.png", 39, Opaque(0xF8FAFC)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PngReader reader{Image(c.name)};
    ASSERT_NE(reader.blob.data, nullptr);
    Surface img{cairo_image_surface_create_from_png_stream(&PngReader::Read, &reader)};
    ASSERT_EQ(cairo_surface_status(img.s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(reader.pos, reader.blob.size);
    EXPECT_EQ(cairo_image_surface_get_format(img.s), CAIRO_FORMAT_ARGB32);
    ASSERT_EQ(cairo_image_surface_get_width(img.s), c.px);
    ASSERT_EQ(cairo_image_surface_get_height(img.s), c.px);
    const int last = c.px - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
      EXPECT_EQ(img.At(x, y), c.corner) << "corner " << x << "," << y;
    }
    // The artwork itself is opaque at the centre: a tile or a glyph on its ground.
    EXPECT_EQ(img.At(c.px / 2, c.px / 2) >> 24, 0xFFu);
  }
}

// The program must carry the committed files unchanged: any slip in the build-time
// conversion would hand the font parser or PNG decoder damaged data.
TEST(Embedding, EveryBlobIsItsCommittedFileByteForByte) {
  const std::string dir = env::Get("QX_SOURCE_DIR");
  if (dir.empty()) GTEST_SKIP() << "QX_SOURCE_DIR is set by ctest";
  auto same = [](Blob b, const std::string& path) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(testutil::Exists(path));
    const std::string want = testutil::ReadFile(path);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(b.data), b.size), want);
  };
  const char* fonts[] = {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"};
  for (size_t i = 0; i < std::size(fonts); ++i) {
    same(ManropeFonts()[i], dir + "/assets/fonts/Manrope-" + fonts[i] + ".ttf");
  }
  for (const char* name :
       {"logo.png",       "cursor.png",      "claude.png",       "vscode.png",
        "codex.png",      "windsurf.png",    "gemini.png",       "copilot.png",
        "cline.png",      "roo.png",         "zed.png",          "opencode.png",
        "kiro.png",       "lmstudio.png",    "continue.png",     "qwen.png",
        "download.png",   "checked_box.png", "success_tile.png", "installed_tick.png",
        "queued_ring.png"}) {
    same(Image(name), dir + "/assets/images/" + name);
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
