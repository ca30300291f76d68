// The POSIX side of a started command, shared by the files that start, wait for and kill it.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "internal/base/unique_fd.h"
#include "internal/run/run.h"

namespace quorvex::run {

using quorvex::UniqueFd;

// A NULL-terminated char* array over strings that outlive it.
class CStrings {
 public:
  explicit CStrings(const std::vector<std::string>& items, const std::string* first = nullptr) {
    if (first != nullptr) ptrs_.push_back(const_cast<char*>(first->c_str()));
    for (const std::string& s : items) ptrs_.push_back(const_cast<char*>(s.c_str()));
    ptrs_.push_back(nullptr);
  }
  char* const* data() const { return ptrs_.data(); }

 private:
  std::vector<char*> ptrs_;
};

// posix_spawn's attribute and file-action objects, destroyed on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    rc_ = posix_spawn_file_actions_init(&fa_);
    if (rc_ == 0) {
      rc_ = posix_spawnattr_init(&attr_);
      if (rc_ != 0) posix_spawn_file_actions_destroy(&fa_);
    }
  }
  ~SpawnSetup() {
    if (rc_ == 0) {
      posix_spawnattr_destroy(&attr_);
      posix_spawn_file_actions_destroy(&fa_);
    }
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  int initError() const { return rc_; }
  posix_spawn_file_actions_t* fa() { return &fa_; }
  posix_spawnattr_t* attr() { return &attr_; }

 private:
  int rc_ = 0;
  posix_spawn_file_actions_t fa_;
  posix_spawnattr_t attr_;
};

// What the child starts with: every signal at its default action, none blocked, so that
// whatever we ignore or block (SIGPIPE, say) does not leak into the tools we run.
int resetSignals(posix_spawnattr_t* attr, short extra_flags);

// A pidfd for the child (readable once it has exited), or -1 when the kernel has none.
int pidfdOpen(pid_t pid);

// A wait status as Cmd::Wait reports it: no error for exit 0, "exit status N",
// "signal: killed".
Error statusError(int status);

// Reaps the pid on a detached thread once it ends, so that nobody has to wait and no zombie
// is left. The thread holds nothing but the pid.
void reapInBackground(pid_t pid);

// A started child. Once `reaped` is set under `mu`, the pid may belong to someone else, so
// nothing may signal it any more; Wait reaps and KillTree signals only while holding `mu`.
struct Proc {
  ~Proc();  // reaps in the background a child nobody waited for

  pid_t pid = 0;
  UniqueFd pipe;   // read end of the capture pipe, if any
  UniqueFd pidfd;  // readable once the child has exited; invalid when the kernel lacks pidfd
  std::mutex mu;
  bool reaped = false;
  bool waited = false;
};

}  // namespace quorvex::run
