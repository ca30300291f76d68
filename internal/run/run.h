// Running other programs and opening links, files and shell locations.
//
// Two kinds of child process:
//  - hidden tool runs (Command, Run, Output) that the caller waits for, with their output
//    captured for error messages;
//  - detached starts (StartVisible, OpenPath) that outlive us and are never waited for.
// Every argument reaches the child as exactly one item, whatever characters it holds: no
// shell ever parses a command line. Children get stdin from the null device and a snapshot
// of our environment taken when the command is prepared, so a PATH rewritten by
// pathx::Refresh before that reaches them.
//
// No shared state: any number of threads may use these at once, each on its own commands.
// All calls block the calling thread; none has a time-out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::run {

enum class Sink { kNull, kCapture };  // kNull = the null device

// Creation flags as the Windows build passes them. On POSIX they are kept as a record, and
// kCreateNewProcessGroup puts the child into a process group of its own.
inline constexpr uint32_t kCreateNoWindow = 0x08000000;
inline constexpr uint32_t kDetachedProcess = 0x00000008;
inline constexpr uint32_t kCreateNewProcessGroup = 0x00000200;
inline constexpr uint32_t kCreateBreakawayFromJob = 0x01000000;

struct Proc;  // the running child; defined per platform

// A prepared command (move-only). Fill the public fields before Start. After Start, Wait may
// run on one thread while KillTree runs on another; nothing else may overlap.
class Cmd {
 public:
  Cmd();
  ~Cmd();  // never blocks: a child still running is reaped in the background
  Cmd(Cmd&&) noexcept;
  Cmd& operator=(Cmd&&) noexcept;

  std::string program;            // exactly as passed to Command
  std::vector<std::string> args;  // one item per argument, never re-split
  std::vector<std::string> env;   // "NAME=value", the child's whole environment
  uint32_t flags = 0;
  bool hide_window = false;
  Sink out = Sink::kNull, err = Sink::kNull;  // both kCapture: one shared pipe, write order kept

  // Starts the child. Fails with the look-up error remembered by Command, or the system's
  // start error (a program that exists but cannot be executed fails here, not later).
  Error Start();
  // Waits for the child to exit while draining the capture pipe (no deadlock however much
  // the child writes). No error for exit status 0; otherwise the cause "exit status N" or,
  // for a child ended by a signal, e.g. "signal: killed". Output a child's own background
  // children write after it exited is not waited for.
  Error Wait();
  const std::string& output() const { return output_; }
  bool started() const;
  int pid() const;  // 0 when not started

 private:
  friend Cmd prepare(std::string_view program, std::vector<std::string> args);
  friend Error startReleased(Cmd& cmd);
  friend void killTree(Cmd& cmd);
  friend class Piped;
  // Sets path_ (a bare name looked up on the search path, anything else as given) unless
  // done before; returns the look-up error, which is remembered.
  Error resolve();

  std::string path_;  // what is executed
  Error lookup_err_;
  std::string output_;
  std::unique_ptr<Proc> proc_;
};

// A hidden command (flags kCreateNoWindow, hide_window set), not started, with an environment
// snapshot. A bare program name is looked up now; when that fails, Start reports it.
Cmd Command(std::string_view program, std::vector<std::string> args);

// Runs the program to its end, stdout and stderr captured together. Error text:
// "PROGRAM ARGS: CAUSE\nOUTPUT" with the program as passed, the arguments joined by single
// blanks, and the captured output trimmed and cut to 1200 characters (plus "…"). The cause
// (start error or exit status) stays reachable through Error::Cause().
Error Run(std::string_view program, std::vector<std::string> args);

// Runs the program to its end and returns its stdout trimmed of white space (stderr
// discarded), with the run's error unwrapped; on failure the partial output is returned too.
Result<std::string> Output(std::string_view program, std::vector<std::string> args);

// Whether an error says the thing already exists ("already", "exists", "duplicate" in any
// letter case). False for no error.
bool AlreadyPresent(const Error& err);

// Adds kCreateNewProcessGroup: the child gets a process group of its own, so KillTree can
// take down everything it started.
void InNewGroup(Cmd& cmd);

// Kills the started child and its process group (SIGKILL to the group, then the child).
// Does nothing for a command that was never started or has been waited for. Reports nothing.
void KillTree(Cmd& cmd);

// Starts the program detached (own session, null device for every stream, flags
// kDetachedProcess|kCreateNewProcessGroup|kCreateBreakawayFromJob recorded) and forgets it:
// it outlives us, is never waited for and leaves no zombie. Fails only with a start error.
Error StartVisible(std::string_view program, std::vector<std::string> args);

// Opens a target the way the desktop would: a URL with a scheme through the scheme's handler
// (error "open TARGET: no application is associated" when none is configured, nothing
// started), anything else started as a program, and as the last resort handed to the
// desktop's opener (xdg-open), whose failure is "open TARGET: CAUSE".
Error OpenPath(std::string_view target);

// The configured open command of a URL scheme, exactly as stored; ok is false when there is
// none or it is only white space. Here: the Exec= line of the desktop entry that
// `xdg-mime query default x-scheme-handler/SCHEME` names.
struct Handler {
  std::string command;
  bool ok = false;
};
Handler ProtocolCommand(std::string_view scheme);

}  // namespace quorvex::run
