#include <errno.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "internal/base/env.h"
#include "internal/base/unique_fd.h"
#include "internal/runlog/runlog_internal.h"

namespace quorvex::runlog {
namespace {

class PosixFile : public LogFile {
 public:
  explicit PosixFile(UniqueFd fd) : fd_(std::move(fd)) {}
  bool Write(std::string_view data) override {
    while (!data.empty()) {
      const ssize_t n = ::write(fd_.get(), data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

 private:
  UniqueFd fd_;
};

}  // namespace

std::string defaultDir() {
  // Only an absolute XDG_STATE_HOME counts, as the base directory rules say.
  const std::string state = env::Get("XDG_STATE_HOME");
  if (!state.empty() && state[0] == '/') return state + "/quorvex-setup";
  const std::string home = env::Get("HOME");
  if (home.empty()) return "";
  return home + "/.local/state/quorvex-setup";
}

std::string platformName() {
  struct utsname u;
  if (uname(&u) != 0) return "POSIX";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::tm localTime(std::time_t t) {
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

Result<std::unique_ptr<LogFile>> LogFile::Open(const std::string& path, bool exclusive) {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | (exclusive ? O_EXCL : 0);
  // Only the user reads it: paths and names of a home are nobody else's business.
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return {nullptr, SysError(errno, "open " + path)};
  return {std::make_unique<PosixFile>(UniqueFd(fd)), Error()};
}

}  // namespace quorvex::runlog
