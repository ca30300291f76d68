// A child on three pipes, started with posix_spawn in a process group of its own. All waits
// are poll() with a deadline; stderr is drained on every wait.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "internal/run/piped.h"
#include "internal/run/proc_posix.h"

namespace quorvex::run {

struct PipedProc {
  ~PipedProc() {
    if (pid <= 0 || reaped) return;
    // Nobody ended it: the whole group goes, and the leader is reaped when it is gone. The
    // leader is not reaped yet, so its pid (and group id) cannot belong to anyone else.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    reapInBackground(pid);
  }

  pid_t pid = 0;
  UniqueFd in, out, err;
  UniqueFd pidfd;  // invalid when the kernel lacks pidfd
  bool reaped = false;
};

namespace {

using Clock = Piped::Clock;

// A pipe whose ends close on exec; ours (`mine`, 0 = the read end) does not block.
Error makePipe(UniqueFd& read_end, UniqueFd& write_end, int mine) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return SysError(errno, "pipe");
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  if (fcntl(fds[mine], F_SETFL, O_NONBLOCK) != 0) return SysError(errno, "pipe");
  return Error();
}

// Milliseconds until the deadline for poll(), rounded up so that we never wake early.
int msUntil(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, 60'000));
}

// Reads what fd has now into out (keeping at most `keep` bytes in it; the rest is read and
// dropped). False once the pipe has reached its end or failed, and then it is closed.
bool readInto(UniqueFd& fd, std::string& out, size_t keep) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd.get(), buf, sizeof buf);
    if (n > 0) {
      const size_t room = keep > out.size() ? keep - out.size() : 0;
      out.append(buf, std::min(room, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    fd.reset();
    return false;
  }
}

bool exited(const PipedProc& p, const pollfd& pidfd_poll) {
  if (p.pidfd.valid()) return pidfd_poll.revents != 0;
  siginfo_t si;
  memset(&si, 0, sizeof si);
  return waitid(P_PID, static_cast<id_t>(p.pid), &si, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         si.si_pid != 0;
}

// SIGPIPE blocked on this thread while it writes, so a child that closed its stdin gives us
// EPIPE instead of ending the whole program. A SIGPIPE our write raised is taken back out
// of the pending set before the old mask returns.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoSigpipe() {
    if (raised_ && !was_pending_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;
  void raised() { raised_ = true; }

 private:
  sigset_t pipe_, old_;
  bool was_pending_ = false, raised_ = false;
};

}  // namespace

Piped::Piped() = default;
Piped::~Piped() = default;
Piped::Piped(Piped&&) noexcept = default;
Piped& Piped::operator=(Piped&&) noexcept = default;

int Piped::pid() const {
  return proc_ ? proc_->pid : 0;
}

Error Piped::Start(Cmd& cmd) {
  if (proc_) return Error("exec: already started");
  if (Error e = cmd.resolve()) return e;
  const CStrings argv(cmd.args, &cmd.program);
  const CStrings envp(cmd.env);

  auto p = std::make_unique<PipedProc>();
  UniqueFd child_in, child_out, child_err;
  if (Error e = makePipe(child_in, p->in, 1)) return e;
  if (Error e = makePipe(p->out, child_out, 0)) return e;
  if (Error e = makePipe(p->err, child_err, 0)) return e;

  SpawnSetup s;
  if (s.initError() != 0) return SysError(s.initError(), "posix_spawn");
  int rc = posix_spawn_file_actions_adddup2(s.fa(), child_in.get(), 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(s.fa(), child_out.get(), 1);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(s.fa(), child_err.get(), 2);
  if (rc == 0) rc = posix_spawnattr_setpgroup(s.attr(), 0);
  if (rc == 0) rc = resetSignals(s.attr(), POSIX_SPAWN_SETPGROUP);
  if (rc != 0) return SysError(rc, "posix_spawn");

  cmd.flags |= kCreateNewProcessGroup;
  pid_t child = 0;
  rc = posix_spawn(&child, cmd.path_.c_str(), s.fa(), s.attr(), argv.data(), envp.data());
  if (rc != 0) return SysError(rc, "fork/exec " + cmd.path_);
  p->pid = child;
  p->pidfd = UniqueFd(pidfdOpen(child));
  proc_ = std::move(p);
  return Error();
}

Error Piped::Write(std::string_view data, Clock::time_point deadline) {
  if (!proc_) return Error("write to child: not started");
  PipedProc& p = *proc_;
  if (!p.in.valid()) return Error("write to child: input closed");
  NoSigpipe guard;
  while (!data.empty()) {
    const ssize_t n = write(p.in.get(), data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      const int e = errno;
      if (e == EPIPE) guard.raised();
      return SysError(e, "write to child");
    }
    // The pipe is full: wait for room, taking what the child says on stderr meanwhile.
    for (;;) {
      const int ms = msUntil(deadline);
      pollfd fds[2] = {{p.in.get(), POLLOUT, 0}, {p.err.get(), POLLIN, 0}};
      const int r = poll(fds, p.err.valid() ? 2 : 1, ms);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return SysError(errno, "poll");
      if (fds[1].revents != 0) readInto(p.err, err_, kErrKeep);
      if (fds[0].revents != 0) break;
      if (r == 0 || ms == 0) return Error("timed out writing to the child");
    }
  }
  return Error();
}

void Piped::CloseInput() {
  if (proc_) proc_->in.reset();
}

Result<Piped::Got> Piped::Read(std::string& out, Clock::time_point deadline) {
  if (!proc_) return {Got::kEnd, Error("read from child: not started")};
  PipedProc& p = *proc_;
  for (;;) {
    if (!p.out.valid()) return {Got::kEnd, Error()};
    const int ms = msUntil(deadline);
    pollfd fds[2] = {{p.out.get(), POLLIN, 0}, {p.err.get(), POLLIN, 0}};
    const int r = poll(fds, p.err.valid() ? 2 : 1, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return {Got::kTimeout, SysError(errno, "poll")};
    if (fds[1].revents != 0) readInto(p.err, err_, kErrKeep);
    if (fds[0].revents != 0) {
      const size_t before = out.size();
      const bool open = readInto(p.out, out, std::string::npos);
      if (out.size() > before) return {Got::kData, Error()};
      if (!open) return {Got::kEnd, Error()};
    }
    if (r == 0 || (ms == 0 && fds[0].revents == 0)) return {Got::kTimeout, Error()};
  }
}

Error Piped::End(std::chrono::milliseconds grace) {
  if (ended_) return end_;
  if (!proc_) return Error("exec: not started");
  PipedProc& p = *proc_;
  p.in.reset();
  const auto deadline = Clock::now() + grace;
  std::string discard;
  for (;;) {
    // Its output is still read (and dropped) so that a child blocked on a full pipe can
    // reach its exit.
    pollfd fds[3] = {
        {p.pidfd.get(), POLLIN, 0}, {p.out.get(), POLLIN, 0}, {p.err.get(), POLLIN, 0}};
    const int ms = msUntil(deadline);
    const int r = poll(fds, 3, p.pidfd.valid() ? ms : std::min(ms, 20));
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && fds[1].revents != 0) {
      discard.clear();
      readInto(p.out, discard, 0);
    }
    if (r > 0 && fds[2].revents != 0) readInto(p.err, err_, kErrKeep);
    if (exited(p, fds[0]) || ms == 0) break;
  }
  // The leader is not reaped yet, so its group id is still ours to signal, even when it has
  // exited and only what it started is left.
  kill(-p.pid, SIGKILL);
  kill(p.pid, SIGKILL);
  int status = 0;
  pid_t r;
  do {
    r = waitpid(p.pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  p.reaped = true;
  // The wait above ends when the process has exited, which may be before what it wrote last
  // on stderr has been read; that is in the pipe now.
  if (p.err.valid()) readInto(p.err, err_, kErrKeep);
  p.out.reset();
  p.err.reset();
  p.pidfd.reset();
  ended_ = true;
  end_ = r < 0 ? SysError(errno, "wait") : statusError(status);
  return end_;
}

}  // namespace quorvex::run
