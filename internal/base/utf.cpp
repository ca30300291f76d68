/*
 * Converts between UTF-8 and UTF-16 and checks, cuts or repairs UTF-8, with one strict decoder
 * behind all the reading of UTF-8. DecodeUtf8 moves the caller's index by at least one byte per
 * call, which is what ends the loops in Widen, IsValidUtf8 and SanitizeUtf8. The converters swap
 * its error value for U+FFFD before they encode anything.
 */
#include "internal/base/utf.h"

#include <cstdint>

namespace quorvex {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<uint8_t>(s[i++]);
  if (b0 < 0x80) return b0;
  int need;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // C0 and C1 could only begin overlong forms of ASCII, so they end in the invalid branch, as do
  // stray continuation bytes and F5 to FF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return kInvalidUtf8;
  }
  for (int k = 0; k < need; ++k) {
    if (i >= s.size()) return kInvalidUtf8;
    const auto b = static_cast<uint8_t>(s[i]);
    // The offending byte stays unread and is decoded afresh as a lead: E2 80 'x' fails with i on
    // the 'x', which survives.
    if (b < lo || b > hi) return kInvalidUtf8;
    // Only the second byte has a narrowed range; later ones may be any continuation byte.
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

size_t Utf8SeqLen(std::string_view s, size_t i) {
  size_t end = i;
  return DecodeUtf8(s, end) == kInvalidUtf8 ? 0 : end - i;
}

std::string_view Utf8Prefix(std::string_view s, size_t max) {
  s = s.substr(0, max);
  // Only the last character can be cut short, and it starts at most three bytes before the
  // end. It was cut when its lead byte can start a sequence and every byte after it still
  // fits one, so that the ill-formed part runs to the end.
  for (size_t back = 1; back <= 4 && back <= s.size(); ++back) {
    const size_t start = s.size() - back;
    const auto b = static_cast<uint8_t>(s[start]);
    if ((b & 0xC0) == 0x80) continue;
    size_t i = start;
    // Where i stops tells a cut character from a broken one: E2 80 runs out of bytes and is
    // dropped, while E0 80 stops after E0 and is kept.
    const bool cut = b >= 0xC2 && b <= 0xF4 && DecodeUtf8(s, i) == kInvalidUtf8 && i == s.size();
    return cut ? s.substr(0, start) : s;
  }
  return s;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::wstring Widen(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = DecodeUtf8(utf8, i);
    if (cp == kInvalidUtf8) cp = kReplacement;
    if (cp < 0x10000) {
      out += static_cast<wchar_t>(cp);
    } else {
      const char32_t v = cp - 0x10000;
      // U+1F600 gives v = 0xF600, hence 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
      out += static_cast<wchar_t>(0xD800 + (v >> 10));
      out += static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
    }
  }
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const auto u = static_cast<uint32_t>(utf16[i]);
    char32_t cp = kReplacement;
    // A low surrogate with no high one before it, or a unit above 0xFFFF, matches neither branch
    // and stays kReplacement.
    if (u < 0xD800 || (u > 0xDFFF && u <= 0xFFFF)) {
      cp = u;
    } else if (u <= 0xDBFF && i + 1 < utf16.size()) {
      const auto next = static_cast<uint32_t>(utf16[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        cp = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (DecodeUtf8(bytes, i) == kInvalidUtf8) return false;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const char32_t cp = DecodeUtf8(bytes, i);
    AppendUtf8(out, cp == kInvalidUtf8 ? kReplacement : cp);
  }
  return out;
}

}  // namespace quorvex
