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
  // The program is named relative to the script's own folder (%~dp0): cmd reads a batch file
  // in the console's code page, which cannot hold every folder name (C:\Users\Zoë Ωmega).
  if (!writeWhole(base + ".cmd", "@\"%~dp0" + batchLiteral(name) + "-cmd.exe\" %*\r\n")) return {};
  return base + ".cmd";
}

}  // namespace quorvex::testutil
