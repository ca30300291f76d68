#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/claude/dirs.h"

namespace quorvex::claude {

Error makeDirs(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Error();
    return SysError(ENOTDIR, "mkdir " + dir);
  }
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (Error err = makeDirs(dir.substr(0, slash))) return err;
  }
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return SysError(errno, "mkdir " + dir);
  return Error();
}

Error createNew(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return SysError(errno, "open " + path);
  ::close(fd);
  return Error();
}

void removeFile(const std::string& path) {
  ::unlink(path.c_str());
}

std::string npmBinDir(const std::string& prefix) {
  return prefix + "/bin";
}

}  // namespace quorvex::claude
