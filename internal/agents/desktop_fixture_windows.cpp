/*
 * Redirects HKEY_CLASSES_ROOT to a private registry key and SystemRoot to a folder of fakes while
 * a FakeOpener lives. Handlers are written below the private key, where look-ups through
 * HKEY_CLASSES_ROOT find them, and what is opened shows up in the machine's log. The redirection
 * holds for the whole process, so a second live object would replace the first one's.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <random>

#include "internal/agents/desktop_fixture.h"
#include "internal/base/env.h"
#include "internal/base/fake_tool.h"
#include "internal/base/utf.h"

namespace quorvex::agents {

struct FakeOpener::Rep {
  std::wstring keyPath;
  HKEY root = nullptr;
};

FakeOpener::FakeOpener(testutil::FakeMachine& machine)
    : machine_(machine), rep_(std::make_unique<Rep>()) {
  std::random_device rd;
  // The random suffix keeps test processes that run at the same time out of each other's keys.
  rep_->keyPath = L"Software\\quorvex-test-" + std::to_wstring(rd());
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, rep_->keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &rep_->root, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, rep_->root), ERROR_SUCCESS);

  wchar_t sys[MAX_PATH];
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  std::string system32 = machine_.Join("Windows/System32");
  testutil::MakeDirs(system32);
  EXPECT_TRUE(CopyFileW((std::wstring(sys, n) + L"\\cmd.exe").c_str(),
                        Widen(system32 + "\\cmd.exe").c_str(), FALSE));
  machine_.env().Set("SystemRoot", machine_.Join("Windows"));
  for (const char* name : {"explorer", "rundll32"}) {
    testutil::WriteFakeTool(system32, name, testutil::Answering(machine_.log()));
  }
}

FakeOpener::~FakeOpener() {
  // The redirection is undone first, so that HKEY_CLASSES_ROOT no longer leads to the key while it
  // is closed and deleted.
  RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
  RegCloseKey(rep_->root);
  RegDeleteTreeW(HKEY_CURRENT_USER, rep_->keyPath.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, rep_->keyPath.c_str());
}

void FakeOpener::Handler(const std::string& scheme, const std::string& exec) {
  HKEY k = nullptr;
  std::wstring sub = Widen(scheme + "\\shell\\open\\command");
  ASSERT_EQ(
      RegCreateKeyExW(rep_->root, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
      ERROR_SUCCESS);
  std::wstring value = Widen(exec);
  // The command is the key's unnamed default value. REG_SZ data is counted in bytes with its final
  // null, so a two-character command is written as (2 + 1) * 2 = 6 bytes.
  RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

std::string FakeOpener::Opened(const std::string& target) const {
  // The two kinds of target go through different fakes, and the handler's DLL entry is logged as
  // an argument of its own before the link.
  if (target.starts_with("shell:")) return "explorer\t" + target;
  return "rundll32\turl.dll,FileProtocolHandler\t" + target;
}

bool FakeOpener::ShellLocationsOpen() const {
  return true;
}

std::string FakeOpener::Program(const std::string& path, const std::string& log) const {
  // The fake is written as NAME.exe and logs NAME.
  size_t sep = path.find_last_of("\\/");
  std::string name = path.substr(sep + 1);
  // The extension is cut in any letter case: "Claude.EXE" gives "Claude". A bare ".exe" is just
  // four characters long and stays, so the name never becomes empty here.
  if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0) {
    name.resize(name.size() - 4);
  }
  testutil::WriteFakeTool(path.substr(0, sep), name, testutil::Answering(log));
  return name;
}

}  // namespace quorvex::agents
