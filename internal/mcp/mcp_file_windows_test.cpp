// The configuration-file writes on Windows: attributes, files other programs hold open, a
// replacement that stops half-way, and symbolic links (where the system lets us make them).
#include <windows.h>

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/mcp/file_windows.h"
#include "internal/mcp/mcp.h"
#include "internal/run/piped.h"
#include "internal/run/run.h"

namespace quorvex::mcp {
namespace {

using namespace std::chrono_literals;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

const std::string kOld = "{\"keep\": true}\n";

std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Widen(dir), ec)) {
    out.push_back(Narrow(e.path().filename().wstring()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

DWORD attributes(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str());
}

TEST(ConfigFileWindowsTest, HiddenAndSystemAttributesAreKept) {
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  WriteFile(path, kOld);
  constexpr DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(Widen(path).c_str(), kMarks));
  ASSERT_FALSE(UpsertCursor(path));
  EXPECT_EQ(attributes(path) & kMarks, kMarks);
  EXPECT_NE(ReadFile(path).find("@quorvex/mcp-server"), std::string::npos);
  EXPECT_NE(ReadFile(path).find("\"keep\": true"), std::string::npos);
  SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The wait for a file another program holds, shortened for a test.
class ShortWait {
 public:
  explicit ShortWait(std::chrono::milliseconds wait) { winfile::SetHeldWaitForTest(wait); }
  ~ShortWait() { winfile::SetHeldWaitForTest(winfile::kHeldWait); }
  ShortWait(const ShortWait&) = delete;
  ShortWait& operator=(const ShortWait&) = delete;
};

TEST(ConfigFileWindowsTest, FileHeldOpenByAnotherProgramIsRefusedAndKept) {
  // Another program has the file open and lets others read it, or read and write it, but
  // not delete it or rename over it: the new content could never take its place, so the
  // write is refused, once the wait is over, before anything is created.
  ShortWait wait(200ms);
  for (DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    TempDir dir;
    std::string path = dir.Join("mcp.json");
    WriteFile(path, kOld);
    UniqueHandle holder(CreateFileW(Widen(path).c_str(), GENERIC_READ, share, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.valid());
    Error err = UpsertCursor(path);
    holder.reset();
    ASSERT_TRUE(err) << share;
    EXPECT_TRUE(err.Is(EACCES)) << err.text();
    EXPECT_TRUE(err.text().starts_with("open " + path + ": ")) << err.text();
    EXPECT_TRUE(err.text().find("(Win32 error 32)") != std::string::npos) << err.text();
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"mcp.json"});
  }
}

// Another process that holds a file open (others may only read it) for `ms` milliseconds, as
// a virus scanner or a sync client does; killed at the end of the test at the latest.
class Holder {
 public:
  Holder(const std::string& path, int ms) {
    run::Cmd cmd = run::Command(QX_HOLD_FILE, {path, std::to_string(ms)});
    Error err = p_.Start(cmd);
    EXPECT_FALSE(err) << err.text();
    std::string out;
    const auto deadline = run::Piped::Clock::now() + 60s;
    while (out.find("held") == std::string::npos &&
           p_.Read(out, deadline).value == run::Piped::Got::kData) {
    }
    EXPECT_NE(out.find("held"), std::string::npos) << p_.errOutput();
  }
  ~Holder() { p_.End(0ms); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  run::Piped p_;
};

TEST(ConfigFileWindowsTest, FileHeldForAMomentIsWaitedFor) {
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  WriteFile(path, kOld);
  Holder holder(path, 1000);
  ASSERT_FALSE(UpsertCursor(path));
  EXPECT_NE(ReadFile(path).find("@quorvex/mcp-server"), std::string::npos);
  EXPECT_NE(ReadFile(path).find("\"keep\": true"), std::string::npos);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"mcp.json"});
}

TEST(ConfigFileWindowsTest, FileNeverLetGoIsRefusedAfterTheWait) {
  ShortWait wait(300ms);
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  WriteFile(path, kOld);
  Holder holder(path, 60'000);
  Error err = UpsertCursor(path);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.text().starts_with("open " + path + ": ")) << err.text();
  EXPECT_NE(err.text().find("(Win32 error 32)"), std::string::npos) << err.text();
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"mcp.json"});
}

TEST(ConfigFileWindowsTest, WhatCountsAsHeldForAMoment) {
  const DWORD kNone = INVALID_FILE_ATTRIBUTES;
  struct Case {
    DWORD code, attrs;
    bool held;
  };
  const Case cases[] = {
      {ERROR_SHARING_VIOLATION, FILE_ATTRIBUTE_NORMAL, true},
      {ERROR_LOCK_VIOLATION, FILE_ATTRIBUTE_ARCHIVE, true},
      {ERROR_UNABLE_TO_REMOVE_REPLACED, FILE_ATTRIBUTE_NORMAL, true},
      {ERROR_ACCESS_DENIED, FILE_ATTRIBUTE_NORMAL, true},
      {ERROR_ACCESS_DENIED, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, true},
      {ERROR_ACCESS_DENIED, kNone, true},  // a file being deleted while still open
      {ERROR_ACCESS_DENIED, FILE_ATTRIBUTE_READONLY, false},
      {ERROR_ACCESS_DENIED, FILE_ATTRIBUTE_DIRECTORY, false},
      {ERROR_FILE_NOT_FOUND, FILE_ATTRIBUTE_NORMAL, false},
      {ERROR_DISK_FULL, FILE_ATTRIBUTE_NORMAL, false},
      {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, FILE_ATTRIBUTE_NORMAL, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winfile::heldForAMoment(c.code, c.attrs), c.held) << c.code << " " << c.attrs;
  }
}

TEST(ConfigFileWindowsTest, WhatAFailedReplacementLeftDecidesTheMend) {
  using winfile::AfterReplace;
  using winfile::afterReplace;
  EXPECT_EQ(afterReplace(0, true, true), AfterReplace::kDone);
  EXPECT_EQ(afterReplace(ERROR_SHARING_VIOLATION, true, false), AfterReplace::kFailed);
  EXPECT_EQ(afterReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false), AfterReplace::kFailed);
  EXPECT_EQ(afterReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, false, true), AfterReplace::kMend);
  // Whatever the code says, an empty name with the old content beside it is mended...
  EXPECT_EQ(afterReplace(ERROR_ACCESS_DENIED, false, true), AfterReplace::kMend);
  // ... and with the old content gone elsewhere the new one must take the name.
  EXPECT_EQ(afterReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, false), AfterReplace::kFinish);
}

// ReplaceFileW stopping half-way, as Windows documents it may: the old file has been renamed
// to the backup name and the new one did not follow.
BOOL halfReplace(const wchar_t* replaced, const wchar_t*, const wchar_t* backup) {
  if (!MoveFileExW(replaced, backup, 0)) return FALSE;
  SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
  return FALSE;
}
BOOL moveAll(const wchar_t* from, const wchar_t* to) {
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
}
BOOL moveAllButTheNew(const wchar_t* from, const wchar_t* to) {
  if (std::wcsstr(from, L".tmp-") != nullptr) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  return moveAll(from, to);
}
BOOL moveNothing(const wchar_t*, const wchar_t*) {
  SetLastError(ERROR_NOT_READY);
  return FALSE;
}

TEST(ConfigFileWindowsTest, ReplacementStoppedHalfWayIsMended) {
  struct Case {
    const char* name;
    winfile::MoveCall move;
    bool newInPlace, oldInPlace;
  };
  const Case cases[] = {
      {"the new content takes the name", moveAll, true, false},
      {"the old content goes back", moveAllButTheNew, false, true},
      {"both are kept", moveNothing, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.Join("mcp.json");
    WriteFile(path, kOld);
    winfile::SetCallsForTest(halfReplace, c.move);
    Error err = UpsertCursor(path);
    winfile::SetCallsForTest(nullptr, nullptr);
    std::vector<std::string> left = names(dir.path());
    if (c.newInPlace) {
      EXPECT_FALSE(err) << err.text();
      EXPECT_NE(ReadFile(path).find("\"keep\": true"), std::string::npos);
      EXPECT_NE(ReadFile(path).find("@quorvex/mcp-server"), std::string::npos);
      EXPECT_EQ(left, std::vector<std::string>{"mcp.json"});
    } else if (c.oldInPlace) {
      EXPECT_EQ(err.text().rfind("write " + path + ": ", 0), 0u) << err.text();
      EXPECT_NE(err.text().find("(Win32 error 21)"), std::string::npos) << err.text();
      EXPECT_EQ(ReadFile(path), kOld);
      EXPECT_EQ(left, std::vector<std::string>{"mcp.json"});
    } else {
      // Nothing has the name; neither content is lost, and the error says where each is.
      ASSERT_EQ(left.size(), 2u);
      EXPECT_TRUE(left[0].starts_with(".mcp.json.old-")) << left[0];
      EXPECT_TRUE(left[1].starts_with(".mcp.json.tmp-")) << left[1];
      EXPECT_EQ(ReadFile(dir.Join(left[0])), kOld);
      EXPECT_NE(ReadFile(dir.Join(left[1])).find("@quorvex/mcp-server"), std::string::npos);
      EXPECT_NE(err.text().find("the former content is kept in " + dir.Join(left[0]) +
                                " and the new content in " + dir.Join(left[1])),
                std::string::npos)
          << err.text();
    }
  }
}

// A symbolic link, or false where the system makes none (no privilege, or Wine).
bool makeLink(const std::string& link, const std::string& target) {
  CreateSymbolicLinkW(Widen(link).c_str(), Widen(target).c_str(),
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  DWORD a = attributes(link);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST(ConfigFileWindowsTest, SymbolicLinkStaysAndItsFileIsReplaced) {
  TempDir dir;
  std::string real = dir.Join("real/mcp.json");
  WriteFile(real, kOld);
  testutil::MakeDirs(dir.Join("home/.cursor"));
  std::string path = dir.Join("home/.cursor/mcp.json");
  // A relative link, through a second link.
  if (!makeLink(dir.Join("home/.cursor/hop"), "..\\..\\real\\mcp.json") || !makeLink(path, "hop")) {
    GTEST_SKIP() << "this system makes no symbolic links for us";
  }
  ASSERT_FALSE(UpsertCursor(path));
  EXPECT_NE(attributes(path) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_NE(ReadFile(real).find("@quorvex/mcp-server"), std::string::npos);
  EXPECT_NE(ReadFile(real).find("\"keep\": true"), std::string::npos);
  EXPECT_EQ(names(dir.Join("real")), std::vector<std::string>{"mcp.json"});
  EXPECT_EQ(names(dir.Join("home/.cursor")), (std::vector<std::string>{"hop", "mcp.json"}));
}

TEST(ConfigFileWindowsTest, DanglingLinkGetsItsFileCreated) {
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  if (!makeLink(path, dir.Join("elsewhere/target.json"))) {
    GTEST_SKIP() << "this system makes no symbolic links for us";
  }
  ASSERT_FALSE(UpsertCursor(path));
  EXPECT_NE(attributes(path) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_NE(ReadFile(dir.Join("elsewhere/target.json")).find("quorvex"), std::string::npos);
}

TEST(ConfigFileWindowsTest, VSCodeFileFollowsTheRoamingDirectory) {
  testutil::ScopedEnv env;
  env.Set("USERPROFILE", "C:\\Users\\Zo\xc3\xab");
  env.Unset("APPDATA");
  EXPECT_EQ(CursorPath(), "C:\\Users\\Zo\xc3\xab\\.cursor\\mcp.json");
  EXPECT_EQ(VSCodePath(), "C:\\Users\\Zo\xc3\xab\\AppData\\Roaming\\Code\\User\\mcp.json");
  env.Set("APPDATA", "D:/roam");
  EXPECT_EQ(VSCodePath(), "D:\\roam\\Code\\User\\mcp.json");
}

}  // namespace
}  // namespace quorvex::mcp
