// Detection on POSIX: symbolic links and the XDG roaming directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "internal/agents/desktop_entry.h"
#include "internal/agents/detect_fixture.h"
#include "internal/agents/paths.h"

namespace quorvex::agents {
namespace {

TEST(DetectPosix, LinksMustLead) {
  Machine m;
  testutil::MakeDirs(m.root("home"));
  // The target is never made, so the entry itself exists but following it finds nothing. An
  // existence test that did not follow links would report Cursor here.
  ASSERT_EQ(symlink(m.root("nowhere").c_str(), m.root("home/.cursor").c_str()), 0);
  EXPECT_FALSE(detectCursor());
}

TEST(CodexFallbackPosix, RoamingDirectoryWithoutAPPDATA) {
  Machine m;
  m.env().Unset("APPDATA");
  std::string npm = m.Make("home/.config/npm/codex.cmd");
  EXPECT_EQ(codexFallback(), npm);
  // The variable takes the place of home/.config: the file made above still exists, but the
  // look-up now goes to xdg, which holds none.
  m.env().Set("XDG_CONFIG_HOME", m.root("xdg"));
  EXPECT_EQ(codexFallback(), "");
}

TEST(DesktopEntryPosix, StartsNpxItself) {
  ServerCommand e = claudeDesktopEntry("/usr/bin/npx");
  EXPECT_EQ(e.command, "/usr/bin/npx");
  EXPECT_EQ(e.args, (std::vector<std::string>{"-y", "@quorvex/mcp-server"}));
}

}  // namespace
}  // namespace quorvex::agents
