#include <windows.h>

#include "internal/base/tempfiles.h"
#include "internal/ui/exit.h"

namespace quorvex::ui {

void osExit(int code) {
  tempfiles::RemoveAll();
  // Not ExitProcess: that would still run the C runtime's and other libraries' detach code,
  // which may wait on locks that abandoned threads hold.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  // TerminateProcess does not return for the calling process; this keeps [[noreturn]] true
  // even if it were refused.
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace quorvex::ui
