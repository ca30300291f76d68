#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/agents/detect_fixture.h"
#include "internal/agents/paths.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {
namespace {

// The four answers side by side: one comparison also catches a detector that says yes to another
// program's file.
struct Detected {
  bool cursor, codex, claude, vscode;
  bool operator==(const Detected&) const = default;
};

// Lets a failed EXPECT_EQ print the answers by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Detected& d) {
  return os << "cursor=" << d.cursor << " codex=" << d.codex << " claude=" << d.claude
            << " vscode=" << d.vscode;
}

Detected detect() {
  return {detectCursor(), detectCodex(), detectClaude(), detectVSCode()};
}

TEST(Detect, EachTestOnItsOwn) {
  struct Case {
    const char* made;  // under the root; "bin/x" makes an executable x on the search path
    Detected want;
  };
  // A row makes one path and names the detector that must see it; the first row makes nothing and
  // expects four times no. The rows openai.codex_x and claude_x expect no because package folders
  // are matched with their letter case.
  const Case cases[] = {
      {"", {false, false, false, false}},
      {"home/.cursor/", {true, false, false, false}},
      {"home/.cursor", {true, false, false, false}},  // a file counts too
      {"local/Programs/cursor/Cursor.exe", {true, false, false, false}},
      {"local/cursor/Cursor.exe", {true, false, false, false}},
      {"bin/cursor", {true, false, false, false}},
      {"pf/cursor/Cursor.exe", {false, false, false, false}},  // a desktop candidate only
      {"home/.codex/", {false, true, false, false}},
      {"local/OpenAI/Codex/bin/1.2.3/codex.exe", {false, true, false, false}},
      {"local/Programs/OpenAI/Codex/bin/codex.exe", {false, true, false, false}},
      {"roaming/npm/codex.cmd", {false, true, false, false}},
      {"local/Packages/OpenAI.Codex_2p2nqsd0c76g0/", {false, true, false, false}},
      {"local/Packages/openai.codex_x/", {false, false, false, false}},
      {"bin/codex", {false, true, false, false}},
      {"home/.claude/", {false, false, true, false}},
      {"local/Packages/Claude_pzs8sxrjxfjjc/", {false, false, true, false}},
      {"local/Packages/claude_x/", {false, false, false, false}},
      {"local/Programs/Claude/Claude.exe", {false, false, true, false}},
      {"local/Programs/claude-desktop/Claude.exe", {false, false, true, false}},
      {"home/.local/bin/claude.exe", {false, false, true, false}},
      {"bin/claude", {false, false, true, false}},
      {"bin/code", {false, false, false, true}},
      {"local/Programs/Microsoft VS Code/Code.exe", {false, false, false, true}},
      {"pf/Microsoft VS Code/Code.exe", {false, false, false, true}},
  };
  for (const auto& c : cases) {
    // A new machine for each row, so that no file of an earlier row is left to be found.
    Machine m;
    std::string made = c.made;
    // A plain file would not do on the search path, which wants something executable. The four
    // characters of "bin/" are dropped: "bin/cursor" makes a program named "cursor".
    if (made.starts_with("bin/")) {
      m.Program(made.substr(4));
    } else if (!made.empty()) {
      m.Make(made);
    }
    // The made path is the message, as the row could not be told from the two values alone.
    EXPECT_EQ(detect(), c.want) << made;
  }
}

TEST(Detect, ProgramsMustBeExecutable) {
  // A plain file: no execute permission here, no program extension on Windows.
  Machine m;
  testutil::WriteFile(m.root("bin/code"), "", 0644);
  EXPECT_EQ(detect(), (Detected{false, false, false, false}));
}

TEST(Detect, UnsetVariablesGiveRelativePaths) {
  Machine m;
  m.env().Unset("LOCALAPPDATA");
  m.env().Unset("APPDATA");
  m.NoHome();
  // With the variables unset the paths are relative to the working directory: Claude's
  // package test still runs there; the Codex package test needs LOCALAPPDATA.
  m.Make("cwd/Packages/Claude_1/");
  // This folder would match a relative pattern, so it shows that codexAppInstalled() stops at the
  // missing variable.
  m.Make("cwd/Packages/OpenAI.Codex_1/");
  Detected got;
  // Both start as true, so that the false expected below can only come from the calls.
  bool appx = true, codex_app = true;
  {
    // The working directory belongs to the whole process. The block ends the change before the
    // expectations run and before the machine removes its temp directory.
    WorkingDir in(m.root("cwd"));
    got = detect();
    appx = claudeAppx();
    codex_app = codexAppInstalled();
  }
  // detectClaude() tries the relative pattern and finds Packages/Claude_1 in the working
  // directory, while claudeAppx() gives up on the missing variable, although both look for the
  // same folder.
  EXPECT_EQ(got, (Detected{false, false, true, false}));
  EXPECT_FALSE(appx);
  EXPECT_FALSE(codex_app);
}

TEST(CodexFallback, NewestBundledToolThenProgramsThenNpm) {
  Machine m;
  // The places are filled from the least preferred to the most: npm, then Programs, then the
  // bundled folder. Each of these steps must take over from the file made before it, which stays
  // on disk.
  EXPECT_EQ(codexFallback(), "");
  std::string npm = m.Make("roaming/npm/codex.cmd");
  EXPECT_EQ(codexFallback(), npm);
  std::string programs = m.Make("local/Programs/OpenAI/Codex/bin/codex.exe");
  EXPECT_EQ(codexFallback(), programs);
  std::string v1 = m.Make("local/OpenAI/Codex/bin/0.9.0/codex.exe");
  std::string v2 = m.Make("local/OpenAI/Codex/bin/0.10.0/codex.exe");
  // The times are set against the version numbers: 0.9.0 gets 2000 and 0.10.0 gets 1000, so 0.9.0
  // wins. Once 0.10.0 gets 3000 it wins, although its name sorts before 0.9.0. The modification
  // time decides, not the name or the version.
  SetMtime(v1, 2000);
  SetMtime(v2, 1000);
  EXPECT_EQ(codexFallback(), v1);
  SetMtime(v2, 3000);
  EXPECT_EQ(codexFallback(), v2);
  // No codex on the search path, yet Codex is detected through the bundled tool.
  EXPECT_TRUE(detectCodex());
}

// The path under a folder, joined the platform's way.
std::string under(const std::string& dir, const std::string& rel) {
  // Join writes the expected path with the same separators as the code under test, which a plain
  // "+" would not ensure on Windows.
  return pathx::Join({dir, rel});
}

TEST(GUICandidates, Lists) {
  Machine m;
  std::string l = m.root("local"), pf = m.root("pf");
  // Nothing has been made yet and the lists are still full: these candidates are not checked for
  // existence.
  EXPECT_EQ(cursorGUI(), (std::vector<std::string>{
                             under(l, "Programs/cursor/Cursor.exe"), under(l, "cursor/Cursor.exe"),
                             under(pf, "cursor/Cursor.exe"), "/Applications/Cursor.app"}));
  EXPECT_EQ(vscodeGUI(), (std::vector<std::string>{under(l, "Programs/Microsoft VS Code/Code.exe"),
                                                   under(pf, "Microsoft VS Code/Code.exe"),
                                                   "/Applications/Visual Studio Code.app"}));
  std::vector<std::string> claude_fixed = {
      under(l, "Programs/claude-desktop/Claude.exe"), under(l, "Programs/Claude/Claude.exe"),
      under(l, "Programs/claude/Claude.exe"), under(pf, "Claude/Claude.exe"),
      "/Applications/Claude.app"};
  std::vector<std::string> want = claude_fixed;
  // Without an AnthropicClaude folder the patterns add nothing, so the WindowsApps entry comes
  // right after the fixed ones.
  want.push_back(under(l, "Microsoft/WindowsApps/Claude.exe"));
  EXPECT_EQ(claudeGUI(), want);

  // Names that differ only in letter case live in different folders, so that they can exist
  // side by side where the file system ignores case.
  m.Make("local/AnthropicClaude/app-1.1/claude.exe");
  // Made after app-1.1 but expected before it: the matches come sorted, not in the order of
  // creation.
  m.Make("local/AnthropicClaude/app-1.0/claude.exe");
  m.Make("local/AnthropicClaude/app-1.2/Claude.exe");
  m.Make("local/AnthropicClaude/claude.exe");
  want = claude_fixed;
  // Both lower-case versions come first, then the capitalised one, then the file without a version
  // folder. WindowsApps stays last whatever the patterns find.
  for (const char* p : {"AnthropicClaude/app-1.0/claude.exe", "AnthropicClaude/app-1.1/claude.exe",
                        "AnthropicClaude/app-1.2/Claude.exe", "AnthropicClaude/claude.exe",
                        "Microsoft/WindowsApps/Claude.exe"}) {
    want.push_back(under(l, p));
  }
  EXPECT_EQ(claudeGUI(), want);

  m.env().Unset("LOCALAPPDATA");
  m.env().Unset("ProgramFiles");
  // Only the fixed entries are left. Those built from a variable become relative, since Join drops
  // the empty first part instead of starting the path with a separator.
  EXPECT_EQ(claudeGUI(), (std::vector<std::string>{
                             pathx::Join({"Programs/claude-desktop/Claude.exe"}),
                             pathx::Join({"Programs/Claude/Claude.exe"}),
                             pathx::Join({"Programs/claude/Claude.exe"}),
                             pathx::Join({"Claude/Claude.exe"}), "/Applications/Claude.app"}));
}

TEST(AppPackages, NeedLocalAppData) {
  Machine m;
  EXPECT_FALSE(claudeAppx());
  EXPECT_FALSE(codexAppInstalled());
  m.Make("local/Packages/Claude_pzs8sxrjxfjjc/");
  m.Make("local/Packages/OpenAI.Codex_2p2nqsd0c76g0/");
  EXPECT_TRUE(claudeAppx());
  EXPECT_TRUE(codexAppInstalled());
  // An empty value counts like an unset one: both package folders are still on disk, but neither
  // function looks for them.
  m.env().Set("LOCALAPPDATA", "");
  EXPECT_FALSE(claudeAppx());
  EXPECT_FALSE(codexAppInstalled());
}

}  // namespace
}  // namespace quorvex::agents
