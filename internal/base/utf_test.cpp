#include "internal/base/utf.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

constexpr std::string_view kFFFD = "\xEF\xBF\xBD";

TEST(UtfTest, ValidTextRoundTrips) {
  const std::string cases[] = {
      "",
      "plain ASCII",
      "C:\\Users\\Zo\xC3\xAB \xCE\xA9mega",      // Zoë Ωmega
      "\xE2\x80\xA6 \xEF\xBF\xBD \xEF\xBB\xBF",  // … U+FFFD itself, BOM
      "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",       // U+1F600, U+10FFFF
      std::string("nul\0inside", 10),
  };
  for (const std::string& s : cases) {
    EXPECT_TRUE(IsValidUtf8(s)) << s;
    EXPECT_EQ(SanitizeUtf8(s), s);
    EXPECT_EQ(Narrow(Widen(s)), s);
  }
  EXPECT_EQ(Widen("Zo\xC3\xAB"), (std::wstring{L'Z', L'o', static_cast<wchar_t>(0xEB)}));
  EXPECT_EQ(Widen("\xF0\x9F\x98\x80"),
            (std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
}

TEST(UtfTest, InvalidUtf8BecomesReplacementPerMaximalSubpart) {
  struct Case {
    std::string in;
    std::string want;  // with "?" standing for U+FFFD
  };
  const Case cases[] = {
      {"a\x80"
       "b",
       "a?b"},                       // stray continuation byte
      {"\xC0\xAF", "??"},            // overlong "/" must never become a separator
      {"\xE0\x80\xAF", "???"},       // overlong three-byte "/"
      {"\xED\xA0\x80", "???"},       // an encoded surrogate
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"\xF5\x80", "??"},            // lead byte that never starts a sequence
      {"\xE2\x80", "?"},             // cut short at the end: one subpart
      {"\xE2\x80"
       "x",
       "?x"},  // cut short before ASCII, which is kept
      {"\xF0\x9F\x98", "?"},
      {"\xFF\xFE", "??"},
  };
  for (const Case& c : cases) {
    std::string want;
    for (char ch : c.want) want += ch == '?' ? std::string(kFFFD) : std::string(1, ch);
    EXPECT_FALSE(IsValidUtf8(c.in)) << c.want;
    EXPECT_EQ(SanitizeUtf8(c.in), want) << c.want;
    EXPECT_EQ(Narrow(Widen(c.in)), want) << c.want;
  }
}

TEST(UtfTest, DecodeReturnsOneCodePointAndAdvances) {
  struct Case {
    std::string in;
    char32_t want;
    size_t width;
  };
  const Case cases[] = {
      {"a", 'a', 1},
      {"\xC3\xAB!", 0xEB, 2},
      {"\xE2\x80\xA6", 0x2026, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80\x80", kInvalidUtf8, 1},          // stray continuation byte
      {"\xC0\xAF", kInvalidUtf8, 1},          // overlong: the lead byte alone
      {"\xED\xA0\x80", kInvalidUtf8, 1},      // surrogate
      {"\xE2\x80x", kInvalidUtf8, 2},         // cut short: the part that could have fit
      {"\xF0\x9F\x98", kInvalidUtf8, 3},      // cut short by the end
      {"\xF4\x90\x80\x80", kInvalidUtf8, 1},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(c.in, i), c.want) << c.in;
    EXPECT_EQ(i, c.width) << c.in;
    EXPECT_EQ(Utf8SeqLen(c.in, 0), c.want == kInvalidUtf8 ? 0 : c.width) << c.in;
  }
  const std::string mid = "a\xC3\xAB";
  size_t i = 1;
  EXPECT_EQ(DecodeUtf8(mid, i), 0xEBu);
  EXPECT_EQ(i, 3u);
}

TEST(UtfTest, PrefixNeverEndsInsideACharacter) {
  struct Case {
    std::string in;
    size_t max;
    std::string want;
  };
  const Case cases[] = {
      {"ab\xC3\xAB", 3, "ab"},          // inside a two-byte character
      {"ab\xE2\x80\xA6", 4, "ab"},      // inside a three-byte one
      {"ab\xF0\x9F\x98\x80", 5, "ab"},  // inside a four-byte one, each place
      {"ab\xF0\x9F\x98\x80", 3, "ab"},
      {"ab\xF0\x9F\x98\x80", 6, "ab\xF0\x9F\x98\x80"},  // just after it
      {"ab\xC3\xAB", 4, "ab\xC3\xAB"},                  // the whole text
      {"ab\xC3\xAB", 99, "ab\xC3\xAB"},                 // a limit past the end
      {"ab\xC3\xAB", 0, ""},
      {"", 5, ""},
      {"\xC3\xAB", 1, ""},
      {"ok\xE2\x80", 99, "ok"},  // input that itself ends inside a character
      {"ok\xF0\x9F\x98", 5, "ok"},
      {"ok\xC0", 3, "ok\xC0"},              // a byte that never starts a character stays
      {"ok\xE0\x80", 4, "ok\xE0\x80"},      // as does a lead with a byte it cannot take
      {"ok\x80\x80", 4, "ok\x80\x80"},      // and stray continuation bytes
      {"\xC3\xAB\x80", 3, "\xC3\xAB\x80"},  // a whole character before a stray byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Prefix(c.in, c.max), c.want) << c.in << " max " << c.max;
  }
}

TEST(UtfTest, UnpairedSurrogatesNarrowToReplacement) {
  const auto u = [](std::initializer_list<unsigned> units) {
    std::wstring w;
    for (unsigned x : units) w += static_cast<wchar_t>(x);
    return w;
  };
  const std::string f(kFFFD);
  EXPECT_EQ(Narrow(u({0xD800})), f);
  EXPECT_EQ(Narrow(u({0xDC00, 'a'})), f + "a");
  EXPECT_EQ(Narrow(u({0xD83D, 'a', 0xDE00})), f + "a" + f);
  EXPECT_EQ(Narrow(u({0xD83D, 0xD83D, 0xDE00})), f + "\xF0\x9F\x98\x80");
}

TEST(UtfTest, ToolOutputInUtf8IsKeptAsIs) {
  EXPECT_EQ(DecodeToolOutput("npm ERR! \xE2\x80\xA6 done\r\n"), "npm ERR! \xE2\x80\xA6 done\r\n");
  EXPECT_EQ(DecodeToolOutput(""), "");
}

}  // namespace
}  // namespace quorvex
