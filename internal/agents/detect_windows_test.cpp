// Detection on Windows: the roaming directory under the profile, and letter case in names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/agents/desktop_entry.h"
#include "internal/agents/detect_fixture.h"
#include "internal/agents/paths.h"

namespace quorvex::agents {
namespace {

TEST(CodexFallbackWindows, RoamingDirectoryWithoutAPPDATA) {
  Machine m;
  m.env().Unset("APPDATA");
  std::string npm = m.Make("home/AppData/Roaming/npm/codex.cmd");
  EXPECT_EQ(codexFallback(), npm);
}

TEST(DetectWindows, ProgramsAreFoundWithTheirExtension) {
  Machine m;
  m.Program("code");  // code.exe
  EXPECT_TRUE(onPath("code"));
  EXPECT_TRUE(onPath("CODE"));  // file names, not patterns: the file system decides case
  EXPECT_TRUE(detectVSCode());
}

TEST(GlobWindows, BackslashSeparatesAndNeverEscapes) {
  Machine m;
  m.Make("local/Packages/Claude_1/");
  EXPECT_EQ(glob(m.root("local") + "\\Packages\\Claude_*"),
            std::vector<std::string>{m.root("local/Packages/Claude_1")});
  EXPECT_FALSE(matchName("\\*", "*"));
}

TEST(DesktopEntryWindows, StartsNpxThroughCmd) {
  // npx is a .cmd script on Windows, which only cmd runs.
  ServerCommand e = claudeDesktopEntry("C:\\Program Files\\nodejs\\npx.cmd");
  EXPECT_EQ(e.command, "cmd");
  EXPECT_EQ(e.args, (std::vector<std::string>{"/c", "C:\\Program Files\\nodejs\\npx.cmd", "-y",
                                              "@quorvex/mcp-server"}));
}

}  // namespace
}  // namespace quorvex::agents
