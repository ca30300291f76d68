#include <windows.h>

#include "internal/base/fake_tool_internal.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"

namespace quorvex::testutil {
namespace {

bool writeWhole(const std::string& path, const std::string& content) {
  UniqueHandle f(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return false;
  DWORD n = 0;
  return WriteFile(f.get(), content.data(), static_cast<DWORD>(content.size()), &n, nullptr) &&
         n == content.size();
}

// Creates dir and its missing ancestors.
bool makeDirs(const std::string& dir) {
  if (dir.empty() || GetFileAttributesW(Widen(dir).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const size_t sep = dir.find_last_of("\\/");
  if (sep != std::string::npos && sep > 0 && !makeDirs(dir.substr(0, sep))) return false;
  return CreateDirectoryW(Widen(dir).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The text of a batch file keeps % only doubled.
std::string batchLiteral(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// s in the OEM code page, or "" when a character of it has no exact form there.
std::string oemText(const std::string& s) {
  const std::wstring w = Widen(s);
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(),
                                    static_cast<int>(w.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()),
                      out.data(), n, nullptr, &lossy);
  return lossy ? std::string() : out;
}

}  // namespace

std::string sideFile(const std::string& exe) {
  return exe.substr(0, exe.size() - 4) + ".fake";
}

std::string installFake(const std::string& exe, const std::string& dir, const std::string& name,
                        const FakeTool& tool) {
  if (!makeDirs(dir)) return {};
  const std::string base = dir + "\\" + name;
  const std::string copy = tool.cmd ? base + "-cmd.exe" : base + ".exe";
  DeleteFileW(Widen(tool.cmd ? base + ".exe" : base + ".cmd").c_str());
  if (!CopyFileW(Widen(exe).c_str(), Widen(copy).c_str(), FALSE)) return {};
  if (!writeWhole(sideFile(copy), SerializeFake(name, tool))) return {};
  if (!tool.cmd) return copy;
  // cmd reads a batch file in the OEM code page: the program's full path is written in it
  // when it fits. Otherwise the script names it relative to its own folder (%~dp0), which
  // Wine's cmd expands once more, so a folder holding %NAME% would break there.
  const std::string program = oemText(batchLiteral(copy));
  const std::string line = program.empty() ? "@\"%~dp0" + batchLiteral(name) + "-cmd.exe\" %*\r\n"
                                           : "@\"" + program + "\" %*\r\n";
  if (!writeWhole(base + ".cmd", line)) return {};
  return base + ".cmd";
}

}  // namespace quorvex::testutil
