#include <windows.h>

#include <string>

#include "internal/base/tempfiles.h"
#include "internal/base/tempfiles_internal.h"

namespace quorvex::tempfiles {
namespace detail {

bool storePath(const std::string& path, unsigned char* out) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  auto* wide = reinterpret_cast<wchar_t*>(out);
  const int room = static_cast<int>(kPathBytes / sizeof(wchar_t)) - 1;
  // Each UTF-16 unit takes at least one byte of UTF-8: a longer text can never fit, and the
  // size stays within an int.
  if (path.size() > kPathBytes) return false;
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                              static_cast<int>(path.size()), wide, room);
  if (n <= 0) return false;
  wide[n] = L'\0';
  return true;
}

void removeStored(const unsigned char* stored) {
  const auto* path = reinterpret_cast<const wchar_t*>(stored);
  // The writer may be inside ReplaceFileW or MoveFileExW, which may hold the file for a moment
  // without sharing its deletion (a file was once left so under Wine). The process is ending:
  // waiting that out briefly, for at most a second, beats leaving the file behind. Nothing
  // here runs in a signal handler on Windows.
  const ULONGLONG deadline = GetTickCount64() + 1000;
  for (;;) {
    if (DeleteFileW(path) || GetTickCount64() >= deadline) return;
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION &&
        code != ERROR_ACCESS_DENIED) {
      return;
    }
    Sleep(1);
  }
}

}  // namespace detail

namespace {

// Runs on a thread the system starts for the event, so it may wait like the window's exit.
BOOL WINAPI onConsoleEvent(DWORD) {
  RemoveAll();
  return FALSE;  // on to the default handling, which ends the process
}

}  // namespace

Error InstallRemovalOnSignals() {
  if (SetConsoleCtrlHandler(onConsoleEvent, TRUE)) return Error();
  return Error("SetConsoleCtrlHandler failed", static_cast<int>(GetLastError()));
}

}  // namespace quorvex::tempfiles
