/*
 * Counts the visible top-level windows belonging to one process, by enumerating top-level windows
 * and comparing each owner's process ID; hidden ones are left out.
 */
#include <windows.h>

namespace quorvex::workflow {

int TopLevelWindows(int pid) {
  struct Count {
    DWORD pid;
    int n = 0;
  } count{static_cast<DWORD>(pid)};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* c = reinterpret_cast<Count*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == c->pid && IsWindowVisible(w)) ++c->n;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.n;
}

}  // namespace quorvex::workflow
