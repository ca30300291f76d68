#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "cmd/quorvex-setup/instance.h"
#include "internal/base/env.h"
#include "internal/runlog/runlog.h"

namespace quorvex::workflow {

bool TakeInstanceLock() {
  std::string dir = env::Get("XDG_RUNTIME_DIR");
  if (dir.empty() || dir[0] != '/') dir = runlog::DefaultDir();
  if (dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Kept open for the life of the process; the lock goes with it, however the process ends.
  const int fd =
      ::open((dir + "/quorvex-setup.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return true;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  return true;
}

}  // namespace quorvex::workflow
