#include "internal/base/utf.h"

namespace quorvex {

// Linux tools print UTF-8 or the bytes of the user's locale; there is no console code page to
// fall back to, so the bytes stay as they are and the readers decide what to show.
std::string DecodeToolOutput(std::string_view bytes) {
  return std::string(bytes);
}

}  // namespace quorvex
