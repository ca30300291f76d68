// Killing a child with everything it started: taskkill walks the tree by parent process id,
// then the child itself is terminated in case taskkill could not reach it.
#include <windows.h>

#include "internal/base/env.h"
#include "internal/pathx/pathx.h"
#include "internal/run/proc_windows.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {

void killTree(Cmd& cmd) {
  if (!cmd.proc_) return;
  Proc& p = *cmd.proc_;
  {
    std::lock_guard lock(p.mu);
    if (p.exited) return;
  }
  // The process handle is held until the command is destroyed, so the id still names our
  // child (or its remains) while taskkill runs.
  const std::string root = env::Get("SystemRoot");
  const std::string taskkill =
      root.empty() ? std::string("taskkill") : pathx::Join({root, "System32", "taskkill.exe"});
  Cmd kill = Command(taskkill, {"/T", "/F", "/PID", std::to_string(p.pid)});
  if (kill.Start().ok()) (void)kill.Wait();
  TerminateProcess(p.process.get(), 1);
}

}  // namespace quorvex::run
