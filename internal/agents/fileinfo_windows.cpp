#include <windows.h>

#include <algorithm>

#include "internal/agents/fileinfo.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"

namespace quorvex::agents {

namespace {

int64_t ticks(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// A FindFirstFileW search, closed with FindClose (not CloseHandle).
class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : h_(h) {}
  ~FindHandle() {
    if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

}  // namespace

FileInfo statFollow(const std::string& path) {
  if (path.empty()) return {};
  std::wstring w = Widen(path);
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &a)) return {};
  if ((a.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return {true, (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, ticks(a.ftLastWriteTime)};
  }
  // A link (or another reparse point): opening it follows it to the end, as stat does.
  UniqueHandle h(CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION fi;
  if (!h.valid() || !GetFileInformationByHandle(h.get(), &fi)) return {};
  return {true, (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, ticks(fi.ftLastWriteTime)};
}

bool entryExists(const std::string& path) {
  // GetFileAttributesW does not follow a final link.
  return !path.empty() && GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  std::wstring pattern = Widen(dir);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW fd;
  FindHandle find(
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0));
  if (find.get() == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring_view n = fd.cFileName;
    if (n != L"." && n != L"..") names.push_back(Narrow(n));
  } while (FindNextFileW(find.get(), &fd));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvex::agents
