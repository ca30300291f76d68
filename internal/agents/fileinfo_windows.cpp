#include <windows.h>

#include <algorithm>

#include "internal/agents/fileinfo.h"
#include "internal/base/utf.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {

namespace {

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
  // One rule for what a reparse point stands for, shared with the program look-up.
  const pathx::FileStat st = pathx::StatFollow(path);
  if (st.err != 0) return {};
  return {true, st.dir, st.mtime};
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
