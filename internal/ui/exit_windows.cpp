#include <windows.h>

#include "internal/base/tempfiles.h"
#include "internal/ui/exit.h"

namespace quorvex::ui {

void osExit(int code) {
  tempfiles::RemoveAll();
  // Unlike exit(), runs no static destructors or atexit handlers, which threads still
  // running hooks could be using.
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace quorvex::ui
