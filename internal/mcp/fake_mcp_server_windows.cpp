/*
 * Starts the running executable again from its own module path, without a console window.
 */
#include <windows.h>

#include <string>

#include "internal/base/win32.h"
#include "internal/mcp/fake_mcp_server.h"

long startSleeper() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (n == 0 || n == MAX_PATH) return -1;
  std::wstring line = L"\"" + std::wstring(self, n) + L"\" --sleep";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!quorvex::CreateProcessRetrying([&] {
        return CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &si, &pi);
      })) {
    return -1;
  }
  // Closing both handles leaves the child running; the caller gets only its id.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(pi.dwProcessId);
}
