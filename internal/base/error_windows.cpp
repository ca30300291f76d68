/*
 * Turns errno values and Win32 codes into Errors that carry the system's message and, in both
 * cases, an errno number. LastError hands the thread's last code to Win32Error, which takes its
 * text from systemText and its number from ErrnoFromWin32.
 */
#include <string.h>
#include <windows.h>

#include "internal/base/error.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"

namespace quorvex {
namespace {

// The system's text for a Win32 code, without its trailing period and line break.
std::string systemText(DWORD code) {
  wchar_t* buf = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
  // buf, hence the cast; LocalFree has to release it.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) text = Narrow(std::wstring_view(buf, n));
  if (buf != nullptr) LocalFree(buf);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error";
  return text;
}

}  // namespace

Error SysError(int errnum, std::string_view context) {
  char buf[256];
  if (strerror_s(buf, sizeof buf, errnum) != 0) buf[0] = '\0';
  Error cause(buf[0] != '\0' ? std::string(buf) : "error " + std::to_string(errnum), errnum);
  if (context.empty()) return cause;
  return Error::Wrap(context, cause);
}

Error Win32Error(DWORD code, std::string_view context) {
  // Code 5 gives a text ending in "(Win32 error 5)" and the number EACCES, so the original code
  // survives only in the text.
  Error cause(systemText(code) + " (Win32 error " + std::to_string(code) + ")",
              ErrnoFromWin32(code));
  if (context.empty()) return cause;
  return Error::Wrap(context, cause);
}

Error LastError(std::string_view context) {
  return Win32Error(GetLastError(), context);
}

}  // namespace quorvex
