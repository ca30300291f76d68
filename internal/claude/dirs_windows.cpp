#include <windows.h>

#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/claude/dirs.h"

namespace quorvex::claude {

namespace {

bool isSep(char c) {
  return c == '\\' || c == '/';
}

// "\\" or "\\server": the start of a UNC path, which is no folder that could be created.
bool uncHost(std::string_view p) {
  return p.size() >= 2 && isSep(p[0]) && isSep(p[1]) &&
         p.find_first_of("\\/", 2) == std::string_view::npos;
}

}  // namespace

Error makeDirs(const std::string& dir) {
  std::wstring w = Widen(dir);
  DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return Error();
    return Win32Error(ERROR_DIRECTORY, "mkdir " + dir);
  }
  size_t sep = dir.find_last_of("\\/");
  if (sep != std::string::npos && sep > 0 && !uncHost(std::string_view(dir).substr(0, sep))) {
    if (Error err = makeDirs(dir.substr(0, sep))) return err;
  }
  if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return LastError("mkdir " + dir);
  }
  return Error();
}

Error createNew(const std::string& path) {
  UniqueHandle h(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return LastError("open " + path);
  return Error();
}

void removeFile(const std::string& path) {
  DeleteFileW(Widen(path).c_str());
}

std::string npmBinDir(const std::string& prefix) {
  return prefix;
}

}  // namespace quorvex::claude
