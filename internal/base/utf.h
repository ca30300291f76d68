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
