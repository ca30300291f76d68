/*
 * Answers the tests' process questions through handles opened with just the access right each one
 * needs and closed on return.
 */
#include <windows.h>

#include "internal/base/testutil_process.h"
#include "internal/base/win32.h"

namespace quorvex::testutil {

bool Running(int pid) {
  UniqueHandle p(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  // A process handle becomes signalled at exit, so a zero wait that times out means it still runs.
  return p.valid() && WaitForSingleObject(p.get(), 0) == WAIT_TIMEOUT;
}

void Kill(int pid) {
  UniqueHandle p(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
  if (p.valid()) TerminateProcess(p.get(), 1);
}

bool UnderWine() {
  // Wine's ntdll exports its version; Windows' does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace quorvex::testutil
