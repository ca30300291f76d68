#include "internal/toolkit/utf8.h"

#include "internal/base/utf.h"

namespace quorvex::toolkit {

bool IsCleanUtf8(std::string_view s) {
  return s.find('\0') == std::string_view::npos && IsValidUtf8(s);
}

std::string CleanUtf8(std::string_view s) {
  if (IsCleanUtf8(s)) return std::string(s);
  // A NUL is well-formed UTF-8, yet it would end the text for the shaper.
  std::string out;
  for (char c : SanitizeUtf8(s)) {
    if (c == '\0') {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quorvex::toolkit
