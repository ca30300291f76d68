#include <windows.h>

#include <shellapi.h>

#include <mutex>

#include "cmd/quorvex-setup/console.h"
#include "internal/base/utf.h"

namespace quorvex::workflow {
namespace {

// Where text goes: a handle we were given (a file or pipe, as a script's redirection passes
// them), else the console of the process that started us.
struct Target {
  HANDLE h = nullptr;
  bool console = false;
};

Target given(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return {};
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) return {h, false};
  DWORD mode;
  if (type == FILE_TYPE_CHAR && GetConsoleMode(h, &mode)) return {h, true};
  return {};
}

Target target(bool error) {
  static std::once_flag once;
  static Target out, err;
  std::call_once(once, [] {
    out = given(STD_OUTPUT_HANDLE);
    err = given(STD_ERROR_HANDLE);
    if (out.h && err.h) return;
    // Started from a console window: write there. The handle stays open for the process.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    HANDLE con =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (con == INVALID_HANDLE_VALUE) return;
    if (!out.h) out = {con, true};
    if (!err.h) err = {con, true};
  });
  return error ? err : out;
}

}  // namespace

const bool kWindowsForms = true;

std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> out;
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!argv) return out;
  for (int i = 1; i < n; ++i) out.push_back(Narrow(argv[i]));
  LocalFree(argv);
  return out;
}

bool WriteOut(std::string_view text, bool error) {
  const Target t = target(error);
  if (!t.h) return false;
  if (t.console) {
    // A console shows UTF-16 whatever its code page; its lines end in CR LF.
    std::wstring w;
    for (wchar_t c : Widen(text)) {
      if (c == L'\n') w += L'\r';
      w += c;
    }
    DWORD wrote = 0;
    return WriteConsoleW(t.h, w.data(), static_cast<DWORD>(w.size()), &wrote, nullptr) != 0;
  }
  DWORD wrote = 0;
  return WriteFile(t.h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) != 0;
}

void Tell(std::string_view text, bool error) {
  if (WriteOut(text, error)) return;
  MessageBoxW(nullptr, Widen(text).c_str(), L"Quorvex Setup",
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace quorvex::workflow
