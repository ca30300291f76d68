// Starting and waiting for children with posix_spawn. No shell is involved: argv goes to
// execve item by item.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "internal/run/proc_posix.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

// Every sink but kCapture ends in /dev/null. The dup2 copy loses close-on-exec, so the child keeps
// fd 1 or 2 while the original pipe descriptor vanishes at exec. Returns 0 or an error number.
int openStream(posix_spawn_file_actions_t* fa, int fd, Sink sink, int pipe_fd) {
  if (sink == Sink::kCapture) return posix_spawn_file_actions_adddup2(fa, pipe_fd, fd);
  return posix_spawn_file_actions_addopen(fa, fd, "/dev/null", O_WRONLY, 0);
}

// With WNOHANG, waitid also returns 0 when the child is still running, so only a non-zero si_pid
// proves the exit; hence the memset. WNOWAIT leaves the zombie for reap().
bool exitedNoReap(pid_t pid) {
  siginfo_t si;
  memset(&si, 0, sizeof si);
  return waitid(P_PID, static_cast<id_t>(pid), &si, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         si.si_pid != 0;
}

// Reads what the pipe holds right now, without waiting for more.
void readAvailable(int fd, std::string& out) {
  // The size is taken once, so a grandchild that keeps writing cannot prolong the loop.
  int avail = 0;
  if (ioctl(fd, FIONREAD, &avail) != 0) return;
  char buf[65536];
  while (avail > 0) {
    ssize_t n = read(fd, buf, std::min(sizeof buf, static_cast<size_t>(avail)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    out.append(buf, static_cast<size_t>(n));
    avail -= static_cast<int>(n);
  }
}

// Reads the capture pipe until the child has exited (then takes what is buffered) or every
// writer has closed it. Not waiting for EOF after the child's exit keeps a background
// grandchild that inherited the pipe from holding us up.
Error drain(Proc& p, std::string& out) {
  char buf[65536];
  // With a pidfd, poll sleeps until something happens; without one it wakes every 50 ms so that
  // exitedNoReap can be asked.
  const bool have_pidfd = p.pidfd.valid();
  for (;;) {
    pollfd fds[2] = {{p.pipe.get(), POLLIN, 0}, {p.pidfd.get(), POLLIN, 0}};
    const int r = poll(fds, have_pidfd ? 2 : 1, have_pidfd ? -1 : 50);
    if (r < 0) {
      if (errno == EINTR) continue;
      return SysError(errno, "poll");
    }
    const bool exited = have_pidfd ? fds[1].revents != 0 : exitedNoReap(p.pid);
    // Output written before the exit is still in the pipe buffer, so it is collected here before
    // the read end closes.
    if (exited) {
      readAvailable(p.pipe.get(), out);
      p.pipe.reset();
      return Error();
    }
    if (fds[0].revents == 0) continue;
    // Once all writers are gone, poll reports a hangup and read returns 0. EAGAIN and EINTR fall
    // through to another poll.
    const ssize_t n = read(p.pipe.get(), buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      p.pipe.reset();
      return Error();
    } else if (errno != EAGAIN && errno != EINTR) {
      // Saved first, because closing the pipe may change errno.
      const int e = errno;
      p.pipe.reset();
      return SysError(e, "read output");
    }
  }
}

// Waits for the exit without reaping, so that KillTree, holding the lock, never signals a
// pid that has been handed to another process in between.
Error reap(Proc& p, int* status) {
  siginfo_t si;
  int rc;
  do {
    memset(&si, 0, sizeof si);
    rc = waitid(P_PID, static_cast<id_t>(p.pid), &si, WEXITED | WNOWAIT);
  } while (rc != 0 && errno == EINTR);
  const int wait_errno = rc != 0 ? errno : 0;
  std::lock_guard lock(p.mu);
  if (wait_errno != 0) {
    // Set on failure too, so that ~Proc does not start waiting for this pid again.
    p.reaped = true;
    return SysError(wait_errno, "wait");
  }
  pid_t r;
  do {
    // The child has already exited, so this does not block while the lock is held. From here on
    // the pid may be reused, which is why reaped changes under the same lock.
    r = waitpid(p.pid, status, 0);
  } while (r < 0 && errno == EINTR);
  p.reaped = true;
  if (r < 0) return SysError(errno, "wait");
  return Error();
}

}  // namespace

// Ignored signals and the blocked mask survive exec, so both are reset for the child. SIGKILL and
// SIGSTOP are left out because their action cannot be changed. setflags replaces the whole set of
// flags, so a caller's own flags must come in through extra_flags. Returns 0 or an error number.
int resetSignals(posix_spawnattr_t* attr, short extra_flags) {
  sigset_t all, none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  if (int rc = posix_spawnattr_setsigdefault(attr, &all); rc != 0) return rc;
  if (int rc = posix_spawnattr_setsigmask(attr, &none); rc != 0) return rc;
  return posix_spawnattr_setflags(attr,
                                  POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags);
}

// A result of -1, from the kernel or for want of the system call number, is no error: drain() then
// falls back to timed polling.
int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

namespace {

// Lowers only the first letter, so "Broken pipe" becomes "broken pipe"; a signal without a
// description is given by number.
std::string signalName(int sig) {
  const char* d = sigdescr_np(sig);
  if (d == nullptr) return "signal " + std::to_string(sig);
  std::string s(d);
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

}  // namespace

// Exit code 0 is success; code 3 gives "exit status 3", and death by SIGKILL gives "signal:
// killed".
Error statusError(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return Error();
    return Error(exitStatusText(static_cast<uint32_t>(code)));
  }
  if (WIFSIGNALED(status)) {
    std::string text = "signal: " + signalName(WTERMSIG(status));
    if (WCOREDUMP(status)) text += " (core dumped)";
    return Error(text);
  }
  return Error("exit status unknown");
}

void reapInBackground(pid_t pid) {
  if (waitpid(pid, nullptr, WNOHANG) == pid) return;
  // Starting a thread can throw, and ~Proc calls this, so no exception may get out.
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
  }
}

// A child that was never waited for is left running, not killed; it is only collected when it
// ends.
Proc::~Proc() {
  if (pid <= 0 || reaped) return;
  reapInBackground(pid);
}

Cmd::Cmd() = default;
Cmd::~Cmd() = default;
Cmd::Cmd(Cmd&&) noexcept = default;
Cmd& Cmd::operator=(Cmd&&) noexcept = default;

bool Cmd::started() const {
  return proc_ != nullptr;
}

int Cmd::pid() const {
  return proc_ ? proc_->pid : 0;
}

// proc_ is set only at the very end, so after a failed Start the command still counts as not
// started.
Error Cmd::Start() {
  if (proc_) return Error("exec: already started");
  if (Error e = resolve()) return e;
  const CStrings argv(args, &program);
  const CStrings envp(env);

  UniqueFd read_end, write_end;
  if (out == Sink::kCapture || err == Sink::kCapture) {
    int fds[2];
    // Close-on-exec keeps children started by other threads from inheriting the ends and holding
    // the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) return SysError(errno, "pipe");
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
    // Only our end: the child must see an ordinary blocking stdout.
    if (fcntl(read_end.get(), F_SETFL, O_NONBLOCK) != 0) return SysError(errno, "pipe");
  }

  SpawnSetup s;
  if (s.initError() != 0) return SysError(s.initError(), "posix_spawn");
  int rc = posix_spawn_file_actions_addopen(s.fa(), 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = openStream(s.fa(), 1, out, write_end.get());
  if (rc == 0) rc = openStream(s.fa(), 2, err, write_end.get());
  short extra = 0;
  if (flags & kCreateNewProcessGroup) {
    extra |= POSIX_SPAWN_SETPGROUP;
    // Group 0 means a new group whose id is the child's own pid.
    if (rc == 0) rc = posix_spawnattr_setpgroup(s.attr(), 0);
  }
  if (rc == 0) rc = resetSignals(s.attr(), extra);
  if (rc != 0) return SysError(rc, "posix_spawn");

  pid_t child = 0;
  // posix_spawn returns the error number instead of setting errno.
  rc = posix_spawn(&child, path_.c_str(), s.fa(), s.attr(), argv.data(), envp.data());
  if (rc != 0) return SysError(rc, "fork/exec " + path_);
  // While we held a write end ourselves, the pipe would never report its end.
  write_end.reset();

  auto proc = std::make_unique<Proc>();
  proc->pid = child;
  proc->pipe = std::move(read_end);
  proc->pidfd = UniqueFd(pidfdOpen(child));
  proc_ = std::move(proc);
  return Error();
}

// Draining comes before reaping, since a child blocked on a full pipe would never exit. waited is
// set up front, so a second call is refused even if the first failed. The child's own failure
// outranks a read error, which is returned only after exit code 0.
Error Cmd::Wait() {
  if (!proc_) return Error("exec: not started");
  Proc& p = *proc_;
  if (p.waited) return Error("exec: Wait was already called");
  p.waited = true;
  Error io_err;
  if (p.pipe.valid()) io_err = drain(p, output_);
  int status = 0;
  if (Error e = reap(p, &status)) return e;
  if (Error e = statusError(status)) return e;
  return io_err;
}

}  // namespace quorvex::run
