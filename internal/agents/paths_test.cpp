/*
 * Exercises the wildcard matcher, glob and the candidate tests on real temporary directories. Pure
 * text rules are checked through tables; the file tests build a small tree, call one function and
 * compare the whole ordered result, so a change in order fails as well as a missing match.
 * Expected paths are built with the platform's joining helpers, which lets the same cases run with
 * either separator.
 */
#include "internal/agents/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "internal/agents/detect_fixture.h"
#include "internal/base/testutil.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {
namespace {

using testutil::MakeDirs;
using testutil::TempDir;
using testutil::WriteFile;
using Paths = std::vector<std::string>;

TEST(MatchName, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"Claude_*", "Claude_pzs8sxrjxfjjc", true},
      {"Claude_*", "Claude_", true},
      {"Claude_*", "claude_x", false},
      {"Claude_*", "XClaude_x", false},
      {"*", "", true},
      {"*", ".hidden", true},
      {"app-*", "app-1.2.3", true},
      {"a*b*c", "aXXbYYbZc", true},
      {"a*b*c", "aXXbYYbZ", false},
      {"*.exe", "codex.exe.bak", false},
      {"?.txt", "\xc3\xa9.txt", true},  // one character, two bytes
      {"?.txt", "ab.txt", false},
      {"??", "\xc3\xa9", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[^a-c]x", "dx", true},
      {"[^a-c]x", "ax", false},
      {"[abc]", "c", true},
      {"[", "[", false},
      {"[]", "]", false},
      {"[^]", "a", false},
      {"[-a]", "-", false},
      {"[a-]", "a", false},
      {"[a", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchName(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(Glob, NamesInByteOrderAcrossDirectories) {
  // Names that differ only in letter case cannot both exist where the file system ignores
  // case, so each fixture name is unique without it.
  TempDir t;
  // Byte order puts '.' (2E) before 'C' (43), '_' (5F), 'a' (61) and the lead byte C3, which is
  // the order expected below.
  for (const char* f : {"d/b", "d/a", "d/C", "d/.h", "d/\xc3\xa9", "d/_"}) WriteFile(t.Join(f), "");
  EXPECT_EQ(glob(t.Join("d/*")), (Paths{t.Join("d/.h"), t.Join("d/C"), t.Join("d/_"), t.Join("d/a"),
                                        t.Join("d/b"), t.Join("d/\xc3\xa9")}));
  // "v/file" sits among the directories to show that a plain file matched by the middle '*' is
  // dropped rather than ending the search.
  for (const char* f : {"v/2.0/codex.exe", "v/10.0/codex.exe", "v/1.0/codex.exe", "v/1.5/Codex.exe",
                        "v/3.0/other.exe", "v/file"}) {
    WriteFile(t.Join(f), "");
  }
  // Literal elements after a wildcard are matched by name too, letter case included.
  EXPECT_EQ(
      glob(t.Join("v/*/codex.exe")),
      (Paths{t.Join("v/1.0/codex.exe"), t.Join("v/10.0/codex.exe"), t.Join("v/2.0/codex.exe")}));
  // "1*" selects 1.0, 1.5 and 10.0, but only 1.5 holds a name starting with an upper-case letter.
  EXPECT_EQ(glob(t.Join("v/1*/[A-Z]*.exe")), (Paths{t.Join("v/1.5/Codex.exe")}));
  // All five .exe files count here, in both letter cases, since only the extension is literal.
  EXPECT_EQ(glob(t.Join("v/*/*.exe")).size(), 5u);
  // Either separator splits a pattern; the matches are joined the platform's way.
  EXPECT_EQ(glob(t.path() + "/v/1*/Codex.exe"), (Paths{t.Join("v/1.5/Codex.exe")}));
}

TEST(Glob, PlainPathsAndErrors) {
  TempDir t;
  WriteFile(t.Join("f"), "");
  MakeDirs(t.Join("d"));
  EXPECT_EQ(glob(t.Join("f")), Paths{t.Join("f")});
  EXPECT_EQ(glob(t.Join("d")), Paths{t.Join("d")});
  EXPECT_EQ(glob(t.Join("missing")), Paths{});
  // A file where a directory should be, a missing directory, malformed patterns: no match.
  EXPECT_EQ(glob(t.Join("f/*")), Paths{});
  EXPECT_EQ(glob(t.Join("nope/*")), Paths{});
  EXPECT_EQ(glob(t.Join("[")), Paths{});
  EXPECT_EQ(glob(t.Join("*/[")), Paths{});
}

TEST(Glob, RelativePatternsAreTakenFromTheWorkingDirectory) {
  TempDir t;
  WriteFile(t.Join("Packages/Claude_1/x"), "");
  // Declared outside the block so that the results can be compared after WorkingDir has gone out
  // of scope.
  Paths got, top;
  {
    WorkingDir in(t.path());
    got = glob("Packages/Claude_*");
    top = glob("Pack*");
  }
  EXPECT_EQ(got, Paths{pathx::Join({"Packages", "Claude_1"})});
  // The match carries no "./" in front, although glob starts from "." for such a pattern.
  EXPECT_EQ(top, Paths{"Packages"});
}

// The times do not follow the version numbers, so choosing by name would fail: 2.0 is newest
// although 3.0 and 10.0 exist.
TEST(NewestMatch, ModificationTimesDecide) {
  TempDir t;
  for (const char* v : {"1.0", "10.0", "2.0", "3.0"})
    WriteFile(t.Join(std::string(v) + "/c.exe"), "");
  SetMtime(t.Join("1.0/c.exe"), 1000);
  SetMtime(t.Join("10.0/c.exe"), 2000);
  SetMtime(t.Join("2.0/c.exe"), 3000);
  SetMtime(t.Join("3.0/c.exe"), 1500);
  EXPECT_EQ(newestMatch(t.Join("*/c.exe")), t.Join("2.0/c.exe"));
  // On equal times the earlier match in byte order wins.
  SetMtime(t.Join("3.0/c.exe"), 3000);
  // 2.0 and 3.0 are now both at 3000, and 2.0 is listed first.
  EXPECT_EQ(newestMatch(t.Join("*/c.exe")), t.Join("2.0/c.exe"));
  SetMtime(t.Join("10.0/c.exe"), 3000);
  // With three files at 3000 the winner is 10.0, since '1' sorts before '2' in byte order.
  EXPECT_EQ(newestMatch(t.Join("*/c.exe")), t.Join("10.0/c.exe"));
  EXPECT_EQ(newestMatch(t.Join("none/*/c.exe")), "");
}

// Covers both ways to qualify, a fragment anywhere in the text and an ending, with mixed case and
// both kinds of slash. The scheme row has a harmless program path and is caught by its argument
// alone.
TEST(IsCLIShim, Table) {
  struct Case {
    const char* text;
    bool shim;
  };
  const Case cases[] = {
      {"", false},
      {"C:\\Users\\u\\AppData\\Local\\Microsoft\\WinGet\\Links\\cursor.exe", true},
      {"/home/u/.local/bin/claude", true},
      {"C:\\Users\\u\\AppData\\Roaming\\npm\\claude.cmd", true},
      {"C:\\Users\\u\\AppData\\Roaming\\npm\\codex", true},
      {"/usr/lib/node_modules/npm/grok", true},
      {"\"C:\\x\\claude.exe\" claude-cli://open", true},
      {"C:\\Tools\\Code.CMD", true},
      {"C:\\Tools\\cursor.cmd", true},
      {"C:\\Tools\\grok.cmd", true},
      {"code.cmd", false},  // no directory in front
      {"C:\\Users\\u\\AppData\\Local\\Programs\\cursor\\Cursor.exe", false},
      {"\"C:\\Program Files\\Claude\\Claude.exe\" \"%1\"", false},
      {"/usr/share/code/code", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCLIShim(c.text), c.shim) << c.text;
}

TEST(FirstGUI, SkipsLaunchersMissingPathsAndPlainDirectories) {
  TempDir t;
  WriteFile(t.Join("WinGet/Links/cursor.exe"), "");
  WriteFile(t.Join("bin/code.cmd"), "");
  MakeDirs(t.Join("plain-dir"));
  MakeDirs(t.Join("Cursor.APP"));
  WriteFile(t.Join("Code.exe"), "");
  // Every entry before "Cursor.APP" fails for a different reason: empty, launcher directory,
  // launcher name, missing, plain directory. The upper-case suffix shows that letter case is
  // ignored.
  Paths candidates = {"",
                      t.Join("WinGet/Links/cursor.exe"),
                      t.Join("bin/code.cmd"),
                      t.Join("missing.exe"),
                      t.Join("plain-dir"),
                      t.Join("Cursor.APP"),
                      t.Join("Code.exe")};
  EXPECT_EQ(firstGUI(candidates), t.Join("Cursor.APP"));
  // Index 5 is "Cursor.APP"; without it the search goes on to the ordinary file behind it.
  candidates.erase(candidates.begin() + 5);
  EXPECT_EQ(firstGUI(candidates), t.Join("Code.exe"));
  EXPECT_EQ(firstGUI({t.Join("plain-dir"), t.Join("missing.exe")}), "");
  EXPECT_EQ(firstGUI({}), "");
}

TEST(Exists, FilesAndDirectories) {
  TempDir t;
  WriteFile(t.Join("f"), "");
  MakeDirs(t.Join("d"));
  EXPECT_FALSE(exists(""));
  EXPECT_TRUE(exists(t.Join("f")));
  EXPECT_TRUE(exists(t.Join("d")));
  EXPECT_FALSE(exists(t.Join("nope")));
  // A path below a regular file cannot exist, and the failed look-up must simply read as false.
  EXPECT_FALSE(exists(t.Join("f/below")));
}

TEST(OnPath, OnlyExecutablesOnTheSearchPath) {
  Machine m;
  m.Program("tool");
  // Lies in the search directory but has no execute permission, so being found there by name is
  // not enough.
  WriteFile(m.root("bin/data"), "", 0644);
  EXPECT_TRUE(onPath("tool"));
  EXPECT_FALSE(onPath("data"));
  EXPECT_FALSE(onPath("absent"));
}

}  // namespace
}  // namespace quorvex::agents
