// Killing a child with everything it started: taskkill walks the tree by parent process id.
// Where taskkill cannot (it is missing, refused, or lacks /T as Wine's does), the tree is
// walked here from a process snapshot, so the children of a killed tool never linger.
#include <windows.h>
// After windows.h, which it builds on.
#include <tlhelp32.h>

#include <vector>

#include "internal/base/env.h"
#include "internal/base/win32.h"
#include "internal/pathx/pathx.h"
#include "internal/run/proc_windows.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

ULONGLONG createdAt(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Terminates every descendant of the process. A process counts as a child when it names the
// parent's id and was created after the parent: an id is reused once its process is gone,
// so an older process may name an id that now belongs to someone else.
void terminateDescendants(DWORD pid, HANDLE process) {
  UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap.valid()) return;
  std::vector<std::pair<DWORD, DWORD>> all;  // {id, parent id}
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32FirstW(snap.get(), &e); ok; ok = Process32NextW(snap.get(), &e)) {
    all.emplace_back(e.th32ProcessID, e.th32ParentProcessID);
  }
  struct Node {
    DWORD pid;
    ULONGLONG created;
  };
  std::vector<Node> todo = {{pid, createdAt(process)}};
  std::vector<UniqueHandle> tree;
  while (!todo.empty()) {
    const Node parent = todo.back();
    todo.pop_back();
    for (const auto& [id, parent_id] : all) {
      if (parent_id != parent.pid || id == parent.pid || id == 0) continue;
      UniqueHandle child(
          OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
      if (!child.valid()) continue;
      const ULONGLONG created = createdAt(child.get());
      if (created == 0 || created < parent.created) continue;
      TerminateProcess(child.get(), 1);
      todo.push_back({id, created});
      tree.push_back(std::move(child));
    }
  }
}

}  // namespace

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
  const bool killed = kill.Start().ok() && kill.Wait().ok();
  TerminateProcess(p.process.get(), 1);
  if (!killed) terminateDescendants(p.pid, p.process.get());
}

}  // namespace quorvex::run
