/*
 * Runs one table of inputs through CleanUtf8 and IsCleanUtf8 and ties the two together: an input
 * is clean exactly when cleaning leaves it as it was.
 */
#include "internal/toolkit/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvex::toolkit {
namespace {

TEST(CleanUtf8, ReplacesEachIllFormedPartOnce) {
  const std::string R = "\xEF\xBF\xBD";
  // E2 80 may still start a character, so a cut-off pair yields one R; E0 must be followed by A0
  // to BF, so E0 80 AF yields three.
  struct Case {
    const char* name;
    // std::string keeps the bytes after a NUL.
    std::string in, want;
  } cases[] = {
      {"ascii", "node -v", "node -v"},
      {"two to four bytes", "\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80"},
      {"empty", "", ""},
      {"lone continuation", "a\x80z", "a" + R + "z"},
      {"latin-1 byte", "caf\xE9!", "caf" + R + "!"},
      {"cut three-byte at end", "ok\xE2\x80", "ok" + R},
      {"cut three-byte before ascii", "\xE2\x80x", R + "x"},
      {"overlong slash", "\xC0\xAF", R + R},
      {"overlong three-byte", "\xE0\x80\xAF", R + R + R},
      {"surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"invalid lead", "\xFF\xFE", R + R},
      {"nul byte", std::string("a\0b", 3), "a" + R + "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanUtf8(c.in), c.want) << c.name;
    EXPECT_EQ(IsCleanUtf8(c.in), c.in == c.want) << c.name;
    EXPECT_TRUE(IsCleanUtf8(CleanUtf8(c.in))) << c.name;
  }
}

}  // namespace
}  // namespace quorvex::toolkit
