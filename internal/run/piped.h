// A child we talk to: its stdin, stdout and stderr each on a pipe of ours.
//
// For programs that speak a protocol over their standard streams (the MCP server). The child
// is started hidden, in a process group of its own (on Windows: a job object), so End can
// take down everything it started. stdout is read by the caller through Read; stderr is
// drained whenever Read, Write or End wait, so a child that writes a lot there never blocks,
// and its first kErrKeep bytes are kept for error messages.
//
// Every wait has a deadline. One thread uses a Piped at a time. A Piped destroyed before End
// kills the child's tree and reaps it in the background: it never blocks and leaves nothing
// running.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/run/run.h"

namespace quorvex::run {

struct PipedProc;  // the running child and our pipe ends; defined per platform

class Piped {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kErrKeep = 64 * 1024;

  Piped();
  ~Piped();
  Piped(Piped&&) noexcept;
  Piped& operator=(Piped&&) noexcept;

  // Starts cmd's program with its arguments, environment and flags (kCreateNewProcessGroup
  // is added; the sinks are not used). Fails with cmd's look-up error or the system's start
  // error, and when already started.
  Error Start(Cmd& cmd);

  // Writes all of data to the child's stdin. Errors: not started, stdin closed, the child no
  // longer reads its stdin ("write to child: Broken pipe"), or "timed out writing to the
  // child" at the deadline (part of data may have been written).
  Error Write(std::string_view data, Clock::time_point deadline);

  // Closes our end of the child's stdin: the child reads end of input. Idempotent.
  void CloseInput();

  enum class Got { kData, kEnd, kTimeout };
  // Waits until the child writes to stdout (kData: what arrived is appended to out), its
  // stdout is closed and read to the end (kEnd, also on every later call), or the deadline
  // passes (kTimeout). A system failure is returned as the error.
  Result<Got> Read(std::string& out, Clock::time_point deadline);

  // Ends the child: closes its stdin, waits up to grace for it to exit by itself, then kills
  // its whole process tree (also when it did exit: what it started may still run) and reaps
  // it. Gives its exit status as Cmd::Wait does ("exit status N", "signal: killed"), or an
  // error when it was never started. Once ended, further calls give the same result.
  Error End(std::chrono::milliseconds grace);

  // What the child wrote to stderr so far, at most its first kErrKeep bytes.
  const std::string& errOutput() const { return err_; }
  bool started() const { return proc_ != nullptr; }
  int pid() const;  // 0 when not started

 private:
  std::unique_ptr<PipedProc> proc_;
  std::string err_;
  bool ended_ = false;
  Error end_;
};

}  // namespace quorvex::run
