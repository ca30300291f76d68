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
