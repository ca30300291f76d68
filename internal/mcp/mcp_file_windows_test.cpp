// The configuration-file writes on Windows: attributes, files other programs hold open, and
// symbolic links (where the system lets us make them).
#include <windows.h>

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/mcp/mcp.h"

namespace quorvex::mcp {
namespace {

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

TEST(ConfigFileWindowsTest, FileHeldOpenByAnotherProgramIsRefusedAndKept) {
  // Another program has the file open and lets others read it, or read and write it, but
  // not delete it or rename over it: the new content could never take its place, so the
  // write is refused before anything is created.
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
