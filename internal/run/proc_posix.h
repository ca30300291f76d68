// The POSIX side of a started command, shared by the files that start, wait for and kill it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "internal/run/run.h"

namespace quorvex::run {

// Owns one file descriptor; closes it on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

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
