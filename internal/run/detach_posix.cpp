// Detached starts by a double fork: the program ends up in a session of its own, re-parented
// to init (or the nearest subreaper), which reaps it. No shell is involved.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "internal/run/proc_posix.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

// Runs in the child of a fork: only async-signal-safe calls from here on.
[[noreturn]] void failChild(int errfd, int err) {
  ssize_t ignored = write(errfd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// The middle process of a double fork: a new session, then a grandchild that becomes the
// program. The middle process exits at once, so the program is re-parented to init (or the
// nearest subreaper), which reaps it; we reap only the middle one.
[[noreturn]] void detachedChild(const char* path, char* const* argv, char* const* envp, int errfd) {
  setsid();
  const pid_t pid = _Fork();
  if (pid < 0) failChild(errfd, errno);
  if (pid > 0) _exit(0);
  const int devnull = open("/dev/null", O_RDWR);
  if (devnull < 0) failChild(errfd, errno);
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(devnull, fd) < 0) failChild(errfd, errno);
  }
  if (devnull > 2) close(devnull);
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, envp);
  failChild(errfd, errno);
}

}  // namespace

Error startReleased(Cmd& cmd) {
  if (Error e = cmd.resolve()) return e;
  const CStrings argv(cmd.args, &cmd.program);
  const CStrings envp(cmd.env);

  // The grandchild reports a failed execve through this pipe; a successful one closes it.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return SysError(errno, "pipe");
  UniqueFd read_end(fds[0]), write_end(fds[1]);

  // Signals stay blocked across the fork so that no handler of ours runs in the child before
  // the dispositions are reset.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t middle = fork();
  if (middle == 0) detachedChild(cmd.path_.c_str(), argv.data(), envp.data(), write_end.get());
  const int fork_errno = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  write_end.reset();
  if (middle < 0) return SysError(fork_errno, "fork/exec " + cmd.path_);

  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(read_end.get(), &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    return SysError(child_errno, "fork/exec " + cmd.path_);
  }
  return Error();
}

}  // namespace quorvex::run
