// Detached starts: the child gets the creation flags of the command (a console of its own
// is never made for it, it leaves our process group and any job that allows it), the null
// device for every stream, and is let go at once.
#include <windows.h>

#include "internal/run/proc_windows.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {

Error startReleased(Cmd& cmd) {
  if (Error e = cmd.resolve()) return e;
  PROCESS_INFORMATION pi{};
  if (Error e = createProcess(cmd, cmd.path_, StdHandles{}, &pi)) return e;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return Error();
}

}  // namespace quorvex::run
