/*
 * Checks ParseFontFile against the Manrope fonts, a two-face collection assembled in memory, and
 * truncated, foreign and empty input. Collection builds its header with PutU32 and relocates each
 * font's table offsets, so the collection path needs no collection file of its own. Every case
 * states how many faces must come back, and those faces must be numbered in order and share one
 * family name.
 */
#include "internal/toolkit/font_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "internal/toolkit/test_util.h"

namespace quorvex::toolkit {
namespace {

using testing::ManropeSpans;

// Big-endian, as font files store numbers; each assignment keeps just the low byte of its shift.
// The four bytes must already exist in b.
void PutU32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  b[at] = v >> 24;
  b[at + 1] = v >> 16;
  b[at + 2] = v >> 8;
  b[at + 3] = v;
}

uint32_t GetU32(const std::vector<unsigned char>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A collection of the given single-font files: each copy's table offsets are moved by
// where the copy lands, as collections hold offsets from the start of the file.
std::vector<unsigned char> Collection(const std::vector<std::span<const unsigned char>>& fonts) {
  const size_t header = 12 + 4 * fonts.size();
  std::vector<unsigned char> out(header);
  out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f';
  PutU32(out, 4, 0x00010000);
  PutU32(out, 8, static_cast<uint32_t>(fonts.size()));
  for (size_t i = 0; i < fonts.size(); ++i) {
    // Taken before the font is appended, so it is where the copy starts; the header slot and the
    // table offsets both depend on it.
    const size_t base = out.size();
    PutU32(out, 12 + 4 * i, static_cast<uint32_t>(base));
    out.insert(out.end(), fonts[i].begin(), fonts[i].end());
    const size_t tables = size_t(out[base + 4]) << 8 | out[base + 5];
    for (size_t t = 0; t < tables; ++t) {
      // The offset field lies 8 bytes into a 16-byte table record, after the tag and checksum. For
      // t = 1 that is base + 36.
      const size_t rec = base + 12 + 16 * t + 8;
      PutU32(out, rec, GetU32(out, rec) + static_cast<uint32_t>(base));
    }
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

TEST(ParseFontFile, ListsFacesAndTheirFamilies) {
  const auto fonts = ManropeSpans();
  ASSERT_EQ(fonts.size(), 5u);
  // The directory takes 12 + 16 * tables bytes, so 200 bytes hold only 11 whole records.
  const std::vector<unsigned char> cut(fonts[0].begin(), fonts[0].begin() + 200);
  const std::vector<unsigned char> half(fonts[1].begin(), fonts[1].begin() + fonts[1].size() / 2);
  const std::vector<unsigned char> ttc = Collection({fonts[2], fonts[4]});
  const unsigned char junk[] = "definitely not a font file at all";
  struct Case {
    const char* name;
    std::span<const unsigned char> file;
    int faces;
  } cases[] = {
      {"regular", fonts[0], 1},
      {"extrabold", fonts[4], 1},
      {"collection", ttc, 2},
      {"cut inside the table directory", cut, 0},
      {"cut inside the tables", half, 0},
      {"not a font", std::span(junk), 0},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<FontFace> faces = ParseFontFile(c.file);
    // Fatal on purpose: the loop below indexes faces up to c.faces and would run past the end of a
    // shorter list.
    ASSERT_EQ(static_cast<int>(faces.size()), c.faces) << c.name;
    for (int i = 0; i < c.faces; ++i) {
      EXPECT_EQ(faces[i].index, i) << c.name;
      // Every weight names the one family, not "Manrope ExtraBold".
      EXPECT_EQ(faces[i].family, "Manrope") << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvex::toolkit
