// Helpers for the Windows side of the seams (*_windows.cpp files only).
#pragma once

#include <windows.h>

#include <string_view>

#include "internal/base/error.h"

namespace quorvex {

// A Win32 error as an Error: "context: <system text> (Win32 error N)", or the same without
// the context when it is empty. sys() is ErrnoFromWin32(code), so shared code can test for
// EEXIST, EACCES, ENOENT, ... the same way on both platforms; N keeps the exact code.
Error Win32Error(DWORD code, std::string_view context = {});
// Win32Error(GetLastError(), context).
Error LastError(std::string_view context = {});

// Calls create (a CreateProcessW call) again, up to three times in all, while it fails with
// ERROR_INTERNAL_ERROR. Wine gives that when the new process dies while it is being set up,
// before any of its own code runs, which happens now and then when processes start in
// quick succession; nothing of the program ran, so starting it again is safe. Windows does
// not fail a start that way, and every other error is the caller's at once.
template <typename F>
BOOL CreateProcessRetrying(F&& create) {
  for (int attempt = 1;; ++attempt) {
    if (create()) return TRUE;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) return FALSE;
    Sleep(20 * attempt);
  }
}

// The one move-only owner of a Win32 handle (process, thread, file, pipe, snapshot). Both
// nullptr and INVALID_HANDLE_VALUE count as "no handle", since the API uses either.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace quorvex
