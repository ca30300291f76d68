/*
 * Answers the file questions with stat, lstat and readdir, and turns a failed call into an empty
 * result.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "internal/agents/fileinfo.h"

namespace quorvex::agents {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

FileInfo statFollow(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  // Seconds and nanoseconds become one count, so that times within the same second still differ: 2
  // s and 5 ns give 2000000005.
  return {true, S_ISDIR(st.st_mode),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool entryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  // unique_ptr does not call its closer on a null pointer, so a failed opendir needs no clean-up.
  std::unique_ptr<DIR, DirCloser> d(::opendir(dir.c_str()));
  if (!d) return names;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view n = e->d_name;
    // The view points into an entry that the next readdir may overwrite, so the name is copied
    // here.
    if (n != "." && n != "..") names.emplace_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvex::agents
