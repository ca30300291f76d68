// Text at the boundary: UTF-8 inside the project, UTF-16 at every Win32 call.
//
// The conversions are plain code with no system call, so they behave the same on every
// platform and are tested on Linux too. Invalid input never passes through: a byte sequence
// that is not UTF-8 (stray continuation bytes, overlong forms such as C0 AF for "/",
// encoded surrogates, values above U+10FFFF, a sequence cut short) and a UTF-16 surrogate
// without its partner each become U+FFFD, one per maximal invalid subpart, so no hidden
// character can come out of a decoding and nothing is silently dropped.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// UTF-8 to UTF-16 code units. wchar_t is 16 bits on Windows; on Linux each unit sits in a
// wider wchar_t, which keeps the conversion testable there.
std::wstring Widen(std::string_view utf8);
// UTF-16 code units to UTF-8. A unit above 0xFFFF (possible only where wchar_t is wider)
// counts as invalid.
std::string Narrow(std::wstring_view utf16);

// What DecodeUtf8 returns for an ill-formed part; no code point has this value.
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the code point at s[i] (i < s.size()) and advances i past it. An ill-formed part
// yields kInvalidUtf8 and i moves past its maximal subpart: the lead byte plus the
// continuation bytes that could still have belonged to a character, so always by at least
// one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i);
// Length of the well-formed sequence at s[i] (1 to 4), or 0 where the byte there does not
// start one; for readers that take each stray byte on its own.
size_t Utf8SeqLen(std::string_view s, size_t i);

// The longest start of s of at most max bytes that does not end inside a character: a
// character the limit (or the end of s) cuts short is left out whole. Ill-formed bytes count
// as whole characters of their own.
std::string_view Utf8Prefix(std::string_view s, size_t max);

// Appends the UTF-8 form of a code point (the caller passes a valid scalar value).
void AppendUtf8(std::string& out, char32_t cp);

// Whether the bytes are well-formed UTF-8 (the empty string is).
bool IsValidUtf8(std::string_view bytes);
// The bytes with every invalid sequence replaced by U+FFFD, valid text unchanged.
std::string SanitizeUtf8(std::string_view bytes);

// Output of an outside tool as text for people. Valid UTF-8 is kept as is. Otherwise the
// bytes are taken in the console's OEM code page on Windows (npm, winget and git print in
// it on many machines) and converted; elsewhere they are returned unchanged.
std::string DecodeToolOutput(std::string_view bytes);

}  // namespace quorvex
