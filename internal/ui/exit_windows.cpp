#include <windows.h>

#include "internal/ui/exit.h"

namespace quorvex::ui {

void endNow(int code) {
  // Not ExitProcess: that would still run the C runtime's and other libraries' detach code
  // under the loader lock, which may wait on locks that abandoned threads hold.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  // TerminateProcess does not return for the calling process; this keeps [[noreturn]] true
  // even if it were refused.
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace quorvex::ui
