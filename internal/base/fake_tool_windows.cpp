/*
 * Makes a fake by passing installFake a ready-built program, looked up in the folder of the
 * running test executable; an empty path back becomes a gtest failure.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "internal/base/fake_tool.h"
#include "internal/base/fake_tool_internal.h"
#include "internal/base/utf.h"

namespace quorvex::testutil {
namespace {

// qx-fake-tool.exe is built next to the test programs.
std::string fakeToolExe() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // A truncated path returns the full buffer size, so only a smaller n is complete; otherwise
    // the buffer doubles, 260 to 520 and on.
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  const std::string path = Narrow(self);
  return path.substr(0, path.find_last_of('\\') + 1) + "qx-fake-tool.exe";
}

}  // namespace

std::string WriteFakeTool(const std::string& dir, const std::string& name, const FakeTool& tool) {
  const std::string path = installFake(fakeToolExe(), dir, name, tool);
  if (path.empty()) ADD_FAILURE() << "cannot write the fake " << name << " into " << dir;
  return path;
}

}  // namespace quorvex::testutil
