#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "internal/base/tempfiles.h"
#include "internal/base/tempfiles_internal.h"

namespace quorvex::tempfiles {
namespace detail {

bool storePath(const std::string& path, unsigned char* out) {
  if (path.size() >= kPathBytes || path.find('\0') != std::string::npos) return false;
  memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

void removeStored(const unsigned char* stored) {
  ::unlink(reinterpret_cast<const char*>(stored));
}

}  // namespace detail

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls from here on.
void onSignal(int sig) {
  int saved = errno;
  detail::removeAllNow();
  // The signal is blocked while this runs; once the handler returns, the default action
  // takes the pending one and ends the process as that signal would have.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved;
}

}  // namespace

Error InstallRemovalOnSignals() {
  struct sigaction sa = {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);  // one removal at a time
  for (int sig : kSignals) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) != 0) return SysError(errno, "sigaction");
    // Started under nohup or with Ctrl-C ignored: that choice was the caller's.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    if (sigaction(sig, &sa, nullptr) != 0) return SysError(errno, "sigaction");
  }
  return Error();
}

}  // namespace quorvex::tempfiles
