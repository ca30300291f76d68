// UTF-8 repair for text that comes from outside (a tool's output in an error message): the
// shaper must only ever see well-formed text without NULs. base's SanitizeUtf8 does the
// decoding; this adds the NUL rule.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::toolkit {

// True when s is well-formed UTF-8 without NUL bytes.
bool IsCleanUtf8(std::string_view s);

// s with every ill-formed sequence (each maximal part of one that could still have become a
// character) and every NUL byte replaced by U+FFFD; well-formed text is returned unchanged.
std::string CleanUtf8(std::string_view s);

}  // namespace quorvex::toolkit
