/*
 * Decodes tool output by trying UTF-8, then the OEM code page, then replacement characters.
 */
#include <windows.h>

#include <climits>

#include "internal/base/utf.h"

namespace quorvex {

std::string DecodeToolOutput(std::string_view bytes) {
  // MultiByteToWideChar takes an int length and rejects zero; empty input counts as valid UTF-8
  // and returns here.
  if (IsValidUtf8(bytes) || bytes.size() > INT_MAX) return SanitizeUtf8(bytes);
  const UINT cp = GetOEMCP();
  const int len = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(cp, 0, bytes.data(), len, nullptr, 0);
  if (n <= 0) return SanitizeUtf8(bytes);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(cp, 0, bytes.data(), len, wide.data(), n) != n) {
    return SanitizeUtf8(bytes);
  }
  return Narrow(wide);
}

}  // namespace quorvex
