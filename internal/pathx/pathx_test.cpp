/*
 * Tables of inputs and expected results pin down the path rules that need no file system: lexical
 * cleaning, program name candidates, the meaning of reparse points and the bytes of an app alias.
 * CleanPosix and CleanWindows are called by name, so both sets of rules are tested whatever
 * platform runs the suite. Join and Clean follow the platform instead, and their expected values
 * pass through S to get its separator. The cases share no state and can run in any order.
 */
#include "internal/pathx/pathx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace quorvex::pathx {
namespace {

// A path written with '/' in the platform's separators.
std::string S(std::string s) {
  // Where kSep is already '/', this changes nothing, so one expected string serves both platforms.
  std::replace(s.begin(), s.end(), '/', kSep);
  return s;
}

TEST(CleanTest, PosixTable) {
  // A ".." removes the element before it; with none left it stays in a relative path and is
  // dropped at the root. So "a/../../b" gives "../b", but "/../a" gives "/a". Empty input stays
  // empty, while "a/.." becomes ".".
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
  // The volume is never eaten by "..": "C:\..\.." stops at "C:\" and "//server/share/a/../.." at
  // the share's root. A drive with no separator after it is relative, so "C:a\..\..\b" keeps one
  // ".." and gives "C:..\b", and "C:" alone becomes "C:.".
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
  // Absolute means a drive letter with a separator, or a server with a share. "\x" still depends
  // on the current drive and "C:x" on that drive's current directory, so neither counts; LookPath
  // on Windows drops PATH entries by this test.
  const std::pair<std::string, bool> cases[] = {
      {"C:\\x", true},  {"C:/x", true},  {"z:\\", true}, {"\\\\s\\sh", true},
      {"//s/sh", true}, {"C:", false},   {"C:x", false}, {"\\x", false},
      {"/x", false},    {"x\\y", false}, {"", false},    {"1:\\x", false},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(IsAbsWindows(in), want) << in;
}

TEST(LookPathRulesTest, PathExtsWithTheirDefault) {
  const std::vector<std::string> def = {".com", ".exe", ".bat", ".cmd"};
  // A list with no usable entry, empty or only separators, falls back to the default rather than
  // to no extensions at all.
  EXPECT_EQ(PathExts(""), def);
  EXPECT_EQ(PathExts(";;"), def);
  EXPECT_EQ(PathExts(".COM;.EXE;.BAT;.CMD;.VBS"),
            (std::vector<std::string>{".COM", ".EXE", ".BAT", ".CMD", ".VBS"}));
  // A missing dot is added and empty entries vanish; the letter case is kept as written.
  EXPECT_EQ(PathExts("exe;;.cmd;"), (std::vector<std::string>{".exe", ".cmd"}));
}

TEST(LookPathRulesTest, CandidatesInOrder) {
  const std::vector<std::string> exts = {".COM", ".EXE", ".CMD"};
  using V = std::vector<std::string>;
  EXPECT_EQ(ProgramCandidates("npm", exts), (V{"npm.COM", "npm.EXE", "npm.CMD"}));
  // The name already ends in a listed extension, compared without regard to case, so it is tried
  // as is first and then with each extension added.
  EXPECT_EQ(ProgramCandidates("node.exe", exts),
            (V{"node.exe", "node.exe.COM", "node.exe.EXE", "node.exe.CMD"}));
  EXPECT_EQ(ProgramCandidates("run.Cmd", {".cmd"}), (V{"run.Cmd", "run.Cmd.cmd"}));
  // An extension Windows would not run is never tried as is.
  EXPECT_EQ(ProgramCandidates("tool.js", {".exe"}), (V{"tool.js.exe"}));
  // A leading dot starts the name, not an extension, so ".exe" is not tried as is.
  EXPECT_EQ(ProgramCandidates(".exe", {".exe"}), (V{".exe.exe"}));
}

TEST(ReparseRuleTest, OnlyNameSurrogatesAreFollowed) {
  constexpr uint32_t kDenied = 5, kNotFound = 2;
  // Neither tag has the name-surrogate bit 0x20000000, so the entry stands for itself even when
  // opening it is denied.
  constexpr uint32_t kCloudFile = 0x9000601A, kDedup = 0x80000013;
  // An empty tag means the directory entry gave none; an open_error of 0 means the open succeeded.
  struct Case {
    std::optional<uint32_t> tag;
    uint32_t open_error;
    Reparse want;
  } cases[] = {
      // An alias (winget.exe in WindowsApps) cannot be opened through: it is the program.
      {kReparseTagAppExecLink, kErrorCantAccessFile, Reparse::kItself},
      {kReparseTagAppExecLink, 0, Reparse::kItself},
      {kCloudFile, kDenied, Reparse::kItself},
      {kDedup, 0, Reparse::kItself},
      {kReparseTagSymlink, 0, Reparse::kTarget},
      {kReparseTagSymlink, kNotFound, Reparse::kMissing},  // a link leading nowhere
      {kReparseTagMountPoint, 0, Reparse::kTarget},
      {kReparseTagMountPoint, kDenied, Reparse::kMissing},
      // Without the tag, the open's answer decides.
      {std::nullopt, 0, Reparse::kTarget},
      {std::nullopt, kErrorCantAccessFile, Reparse::kItself},
      {std::nullopt, kNotFound, Reparse::kMissing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReparseRule(c.tag, c.open_error), c.want)
        << std::hex << c.tag.value_or(0) << " " << std::dec << c.open_error;
  }
}

// An alias's reparse data as Windows writes it: version 3, then NUL-ended UTF-16 strings.
std::string AliasData(uint32_t version, const std::vector<std::u16string>& fields) {
  std::string out;
  // Lowest byte first: version 3 becomes 03 00 00 00.
  for (int k = 0; k < 4; ++k) out += static_cast<char>((version >> (8 * k)) & 0xFF);
  for (const std::u16string& f : fields) {
    for (char16_t u : f) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
    // Built by count, because appending a "\0\0" literal would stop at its first NUL and add
    // nothing.
    out += std::string(2, '\0');
  }
  return out;
}

TEST(AppAliasTest, ParsesTheAliasData) {
  const std::string data = AliasData(
      3, {u"Claude_pzs8sxrjxfjjc", u"Claude_pzs8sxrjxfjjc!Claude",
          u"C:\\Program Files\\WindowsApps\\Claude_1.0_x64__pzs8sxrjxfjjc\\Zo\u00eb.exe", u"0"});
  std::optional<AppAlias> a = ParseAppExecLink(data);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->package, "Claude_pzs8sxrjxfjjc");
  EXPECT_EQ(a->app, "Claude_pzs8sxrjxfjjc!Claude");
  EXPECT_EQ(a->target,
            "C:\\Program Files\\WindowsApps\\Claude_1.0_x64__pzs8sxrjxfjjc\\Zo\xC3\xAB.exe");

  EXPECT_FALSE(ParseAppExecLink(""));
  EXPECT_FALSE(ParseAppExecLink(AliasData(2, {u"a", u"b", u"c"})));
  EXPECT_FALSE(ParseAppExecLink(AliasData(3, {u"a", u"b"})));  // the target is missing
  // Four bytes of version and three fields of four bytes make 16; dropping the last one leaves
  // half of the target's closing NUL.
  const std::string three = AliasData(3, {u"a", u"b", u"c"});
  EXPECT_FALSE(ParseAppExecLink(three.substr(0, three.size() - 1)));  // the target's end cut off
  EXPECT_TRUE(ParseAppExecLink(three));  // what may follow the target is not read
}

TEST(JoinTest, SkipsEmptyElementsAndCleans) {
  EXPECT_EQ(Join({"", ".cursor", "mcp.json"}), S(".cursor/mcp.json"));
  // A separator at the start of a later element does not restart the path at the root.
  EXPECT_EQ(Join({"/home/u/", "/x", "", "y/"}), S("/home/u/x/y"));
  EXPECT_EQ(Join({"/a", "..", "b"}), S("/b"));
  // Nothing to join gives an empty string, not ".".
  EXPECT_EQ(Join({"", ""}), "");
  EXPECT_EQ(Join({}), "");
  EXPECT_EQ(Join(std::vector<std::string>{"C", "Program Files", "nodejs"}),
            S("C/Program Files/nodejs"));
  EXPECT_EQ(Clean("a/./b/.."), S("a"));
}

}  // namespace
}  // namespace quorvex::pathx
