#include <signal.h>

#include "internal/run/proc_posix.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {

void killTree(Cmd& cmd) {
  if (!cmd.proc_) return;
  Proc& p = *cmd.proc_;
  std::lock_guard lock(p.mu);
  if (p.reaped || p.pid <= 0) return;
  // The group exists only when the child was started in a group of its own (InNewGroup);
  // otherwise this fails harmlessly, as no other group can carry the live child's pid.
  kill(-p.pid, SIGKILL);
  kill(p.pid, SIGKILL);
}

}  // namespace quorvex::run
