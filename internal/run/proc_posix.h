// The POSIX side of a started command, shared by the files that start, wait for and kill it.
#pragma once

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
