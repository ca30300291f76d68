/*
 * Supplies the POSIX side of the path functions: the separators, file checks through stat, and the
 * program search along PATH. LookPath decides by the name: one with a slash is checked directly
 * and reports the exact errno, any other is joined to each absolute PATH entry until
 * checkExecutable and the skip callback both let it through. Cleaning and comparing go to the
 * shared CleanPosix.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/base/env.h"
#include "internal/pathx/pathx.h"
#include "internal/pathx/pathx_internal.h"

namespace quorvex::pathx {

const char kSep = '/';
const char kListSep = ':';

namespace {

// 0 when path is an executable regular file, else the errno that says why not.
int checkExecutable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno;
  // Directories often carry the execute bit, so the access test alone would let them pass as
  // programs.
  if (!S_ISREG(st.st_mode)) return EACCES;
  // AT_EACCESS asks with the effective user and group, the ones that count when a program is
  // started, rather than the real ones.
  if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

}  // namespace

std::string Clean(std::string_view path) {
  return CleanPosix(path);
}

bool isDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string homeDir() {
  return env::Get("HOME");
}

FileStat StatFollow(const std::string& path) {
  struct stat st;
  if (path.empty()) return {ENOENT, false, 0};
  if (::stat(path.c_str(), &st) != 0) return {errno, false, 0};
  // Seconds are widened before the multiplication so that it is done in 64 bits: 2 s and 5 ns give
  // 2000000005.
  return {0, S_ISDIR(st.st_mode),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool SamePath(std::string_view a, std::string_view b) {
  return CleanPosix(a) == CleanPosix(b);
}

AliasInfo ReadAppAlias(const std::string&) {
  return {};
}

Result<std::string> LookPath(std::string_view name,
                             const std::function<bool(const std::string&)>& skip) {
  const std::string file(name);
  const std::string prefix = "exec: \"" + file + "\"";
  if (file.find(kSep) != std::string::npos) {
    if (int e = checkExecutable(file); e != 0) return {{}, SysError(e, prefix)};
    // A skipped program is reported as missing, just as a search would treat it.
    if (skip && skip(file)) return {{}, SysError(ENOENT, prefix)};
    return {file, {}};
  }
  if (!file.empty()) {
    const std::string path = env::Get("PATH");
    size_t i = 0;
    while (i <= path.size()) {
      size_t j = path.find(kListSep, i);
      if (j == std::string::npos) j = path.size();
      std::string dir = path.substr(i, j - i);
      i = j + 1;
      // Empty and relative entries name the working directory, which must never supply a
      // program.
      if (dir.empty() || dir.front() != kSep) continue;
      std::string candidate = Join({dir, file});
      // The reason a candidate failed is dropped and the search goes on, so a file without execute
      // permission hides nothing later on PATH. skip is asked only about candidates that could
      // run.
      if (checkExecutable(candidate) == 0 && !(skip && skip(candidate))) return {candidate, {}};
    }
  }
  return {{}, Error(prefix + ": executable file not found in $PATH", ENOENT)};
}

}  // namespace quorvex::pathx
