#include <errno.h>
#include <windows.h>

#include "internal/base/env.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/pathx/pathx.h"
#include "internal/pathx/pathx_internal.h"

namespace quorvex::pathx {

const char kSep = '\\';
const char kListSep = ';';

namespace {

// The attributes of what path names, links followed; INVALID_FILE_ATTRIBUTES with *err set
// when it cannot be reached.
DWORD attributes(const std::string& path, DWORD* err) {
  const std::wstring w = Widen(path);
  const DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    *err = GetLastError();
    return a;
  }
  if ((a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return a;
  // A link's own attributes say nothing about its target: open the target and ask it.
  UniqueHandle h(CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) {
    *err = GetLastError();
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.dwFileAttributes;
}

// 0 when path is a regular file, else the errno that says why not.
int checkFile(const std::string& path) {
  DWORD err = 0;
  const DWORD a = attributes(path, &err);
  if (a == INVALID_FILE_ATTRIBUTES) return ErrnoFromWin32(err);
  if (a & FILE_ATTRIBUTE_DIRECTORY) return EACCES;
  return 0;
}

bool hasDirectory(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

}  // namespace

std::string Clean(std::string_view path) {
  return CleanWindows(path);
}

bool isDir(const std::string& path) {
  DWORD err = 0;
  const DWORD a = attributes(path, &err);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string homeDir() {
  return env::Get("USERPROFILE");
}

Result<std::string> LookPath(std::string_view name) {
  const std::string file(name);
  const std::string prefix = "exec: \"" + file + "\"";
  const std::vector<std::string> exts = PathExts(env::Get("PATHEXT"));
  if (hasDirectory(file)) {
    for (const std::string& c : ProgramCandidates(file, exts)) {
      if (checkFile(c) == 0) return {c, {}};
    }
    // Say why the name as given is no program: missing, a directory, or no program type.
    const int e = checkFile(file);
    return {{}, SysError(e == 0 ? EACCES : e, prefix)};
  }
  if (!file.empty()) {
    const std::string path = env::Get("PATH");
    size_t i = 0;
    while (i <= path.size()) {
      size_t j = path.find(kListSep, i);
      if (j == std::string::npos) j = path.size();
      std::string dir = path.substr(i, j - i);
      i = j + 1;
      // Relative entries (and "\x", "C:x") depend on the working directory, which must never
      // supply a program.
      if (!IsAbsWindows(dir)) continue;
      for (const std::string& c : ProgramCandidates(file, exts)) {
        std::string candidate = Join({dir, c});
        if (checkFile(candidate) == 0) return {candidate, {}};
      }
    }
  }
  return {{}, Error(prefix + ": executable file not found in $PATH", ENOENT)};
}

}  // namespace quorvex::pathx
