// Opening targets and reading scheme handlers on Windows, with HKEY_CLASSES_ROOT redirected
// to a key of the test's own and SystemRoot naming a folder of fake system programs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "internal/base/utf.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

using testutil::ReadLines;

class OpenWindowsTest : public RunFixture {
 protected:
  std::string log_ = dir_.Join("calls.log");
  std::wstring key_path_;
  HKEY root_ = nullptr;

  void SetUp() override {
    RunFixture::SetUp();
    std::random_device rd;
    key_path_ = L"Software\\quorvex-test-" + std::to_wstring(rd());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &root_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, root_), ERROR_SUCCESS);
    const std::string system_root = dir_.Join("Windows");
    env_.Set("SystemRoot", system_root);
    for (const char* name : {"explorer", "rundll32"}) {
      testutil::WriteFakeTool(system_root + "\\System32", name, testutil::Answering(log_));
    }
  }
  void TearDown() override {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(root_);
    RegDeleteTreeW(HKEY_CURRENT_USER, key_path_.c_str());
  }

  // Creates HKCR\sub, with a default value of the given type and bytes when data is given.
  void Key(const std::string& sub, DWORD type = REG_NONE, const std::wstring* data = nullptr) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root_, Widen(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr),
              ERROR_SUCCESS);
    if (data != nullptr) {
      RegSetValueExW(k, nullptr, 0, type, reinterpret_cast<const BYTE*>(data->c_str()),
                     static_cast<DWORD>((data->size() + 1) * sizeof(wchar_t)));
    } else if (type == REG_DWORD) {
      const DWORD v = 1;
      RegSetValueExW(k, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    RegCloseKey(k);
  }
  void Command(const std::string& scheme, const std::wstring& cmd, DWORD type = REG_SZ) {
    Key(scheme + "\\shell\\open\\command", type, &cmd);
  }
  bool Logged(const std::string& line) {
    const std::vector<std::string> lines = ReadLines(log_);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(OpenWindowsTest, ProtocolCommandReadsTheDefaultValue) {
  Command("cursor", L"\"C:\\Cursor\\Cursor.exe\" --open-url -- \"%1\" ");
  Command("vscode", L"%LOCALAPPDATA%\\Code\\Code.exe \"%1\"", REG_EXPAND_SZ);
  Command("blank", L" \t ");
  Key("number\\shell\\open\\command", REG_DWORD);
  Key("classonly");
  struct Case {
    std::string scheme;
    Handler want;
    bool registered;
  } cases[] = {
      {"cursor", {"\"C:\\Cursor\\Cursor.exe\" --open-url -- \"%1\" ", true}, true},
      {"vscode", {"%LOCALAPPDATA%\\Code\\Code.exe \"%1\"", true}, true},  // not expanded
      {"blank", {"", false}, true},
      {"number", {"", false}, true},
      {"classonly", {"", false}, true},
      {"missing", {"", false}, false},
  };
  for (const Case& c : cases) {
    const Handler got = ProtocolCommand(c.scheme);
    EXPECT_EQ(got.ok, c.want.ok) << c.scheme;
    EXPECT_EQ(got.command, c.want.command) << c.scheme;
    EXPECT_EQ(schemeRegistered(c.scheme), c.registered) << c.scheme;
  }
}

TEST_F(OpenWindowsTest, TargetsGoToTheirSystemPrograms) {
  Command("cursor", L"C:\\Cursor\\Cursor.exe \"%1\"");
  Key("1x");
  const std::string url = "cursor://anysphere.cursor-deeplink/prompt?text=a b&x='1'";
  struct Case {
    std::string target, line;
  } cases[] = {
      {"SHELL:AppsFolder\\Claude_pzs8sxrjxfjjc!Claude",
       "explorer\tSHELL:AppsFolder\\Claude_pzs8sxrjxfjjc!Claude"},
      {url, "rundll32\turl.dll,FileProtocolHandler\t" + url},
      {"1x://y", "rundll32\turl.dll,FileProtocolHandler\t1x://y"},  // a class key is enough
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(OpenPath(c.target).ok()) << c.target;
    EXPECT_TRUE(Eventually([&] { return Logged(c.line); })) << c.target;
  }
}

TEST_F(OpenWindowsTest, UnregisteredSchemeStartsNothing) {
  EXPECT_EQ(OpenPath("quorvex-none://x/y").text(),
            "open quorvex-none://x/y: no application is associated");
  EXPECT_TRUE(ReadLines(log_).empty());
}

TEST_F(OpenWindowsTest, ProgramTargetIsStartedItselfAndTheShellIsTheLastResort) {
  const std::string app = Fake("app", testutil::Answering(log_));
  EXPECT_TRUE(OpenPath(app).ok());
  EXPECT_TRUE(Eventually([&] { return Logged("app"); }));

  const std::string missing = dir_.Join("nowhere\\doc.pdf");
  Error err = OpenPath(missing);
  EXPECT_EQ(err.text().rfind("open " + missing + ": ", 0), 0u) << err.text();
}

}  // namespace
}  // namespace quorvex::run
