#include "internal/pathx/pathx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvex::pathx {
namespace {

// A path written with '/' in the platform's separators.
std::string S(std::string s) {
  std::replace(s.begin(), s.end(), '/', kSep);
  return s;
}

TEST(CleanTest, PosixTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {".", "."},
      {"a", "a"},
      {"a//b", "a/b"},
      {"a/./b/", "a/b"},
      {"a/b/../c", "a/c"},
      {"a/..", "."},
      {"../a", "../a"},
      {"../../a/../b", "../../b"},
      {"a/../../b", "../b"},
      {"/", "/"},
      {"//x//", "/x"},
      {"/../a", "/a"},
      {"/a/b/../../..", "/"},
      {"./.cursor/mcp.json", ".cursor/mcp.json"},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(CleanPosix(in), want) << "CleanPosix(" << in << ")";
  }
}

TEST(CleanTest, WindowsTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {".", "."},
      {"a/b\\c", "a\\b\\c"},
      {"a\\\\b\\.\\", "a\\b"},
      {"a/b/../c", "a\\c"},
      {"../../a/../b", "..\\..\\b"},
      {"\\", "\\"},
      {"/../a", "\\a"},
      {"C:\\", "C:\\"},
      {"C:/", "C:\\"},
      {"C:\\..\\..", "C:\\"},
      {"C:\\Users\\Zo\xC3\xAB \xCE\xA9mega\\.cursor\\..\\x",
       "C:\\Users\\Zo\xC3\xAB \xCE\xA9mega\\x"},
      {"c:/Program Files//nodejs/", "c:\\Program Files\\nodejs"},
      {"C:", "C:."},
      {"C:.", "C:."},
      {"C:a\\..\\..\\b", "C:..\\b"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\", "\\\\server\\share\\"},
      {"//server/share/a/../..", "\\\\server\\share\\"},
      {"\\\\server\\share\\..\\other", "\\\\server\\share\\other"},
      {"\\\\server", "\\server"},  // no share: not a volume
      {"\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a\\b"},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(CleanWindows(in), want) << "CleanWindows(" << in << ")";
  }
}

TEST(CleanTest, WindowsAbsolutePaths) {
  const std::pair<std::string, bool> cases[] = {
      {"C:\\x", true},  {"C:/x", true},  {"z:\\", true}, {"\\\\s\\sh", true},
      {"//s/sh", true}, {"C:", false},   {"C:x", false}, {"\\x", false},
      {"/x", false},    {"x\\y", false}, {"", false},    {"1:\\x", false},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(IsAbsWindows(in), want) << in;
}

TEST(LookPathRulesTest, PathExtsWithTheirDefault) {
  const std::vector<std::string> def = {".com", ".exe", ".bat", ".cmd"};
  EXPECT_EQ(PathExts(""), def);
  EXPECT_EQ(PathExts(";;"), def);
  EXPECT_EQ(PathExts(".COM;.EXE;.BAT;.CMD;.VBS"),
            (std::vector<std::string>{".COM", ".EXE", ".BAT", ".CMD", ".VBS"}));
  EXPECT_EQ(PathExts("exe;;.cmd;"), (std::vector<std::string>{".exe", ".cmd"}));
}

TEST(LookPathRulesTest, CandidatesInOrder) {
  const std::vector<std::string> exts = {".COM", ".EXE", ".CMD"};
  using V = std::vector<std::string>;
  EXPECT_EQ(ProgramCandidates("npm", exts), (V{"npm.COM", "npm.EXE", "npm.CMD"}));
  EXPECT_EQ(ProgramCandidates("node.exe", exts),
            (V{"node.exe", "node.exe.COM", "node.exe.EXE", "node.exe.CMD"}));
  EXPECT_EQ(ProgramCandidates("run.Cmd", {".cmd"}), (V{"run.Cmd", "run.Cmd.cmd"}));
  // An extension Windows would not run is never tried as is.
  EXPECT_EQ(ProgramCandidates("tool.js", {".exe"}), (V{"tool.js.exe"}));
  EXPECT_EQ(ProgramCandidates(".exe", {".exe"}), (V{".exe.exe"}));
}

TEST(JoinTest, SkipsEmptyElementsAndCleans) {
  EXPECT_EQ(Join({"", ".cursor", "mcp.json"}), S(".cursor/mcp.json"));
  EXPECT_EQ(Join({"/home/u/", "/x", "", "y/"}), S("/home/u/x/y"));
  EXPECT_EQ(Join({"/a", "..", "b"}), S("/b"));
  EXPECT_EQ(Join({"", ""}), "");
  EXPECT_EQ(Join({}), "");
  EXPECT_EQ(Join(std::vector<std::string>{"C", "Program Files", "nodejs"}),
            S("C/Program Files/nodejs"));
  EXPECT_EQ(Clean("a/./b/.."), S("a"));
}

}  // namespace
}  // namespace quorvex::pathx
