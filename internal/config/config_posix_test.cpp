#include "internal/config/config.h"

#include <gtest/gtest.h>

#include "internal/base/testutil.h"

namespace quorvex::config {
namespace {

using testutil::ScopedEnv;

TEST(ConfigTest, HomeIsTheHomeVariable) {
  ScopedEnv env;
  env.Set("HOME", "/home/quorvex-user");
  EXPECT_EQ(HomeDir(), "/home/quorvex-user");
  EXPECT_EQ(Home({".cursor", "mcp.json"}), "/home/quorvex-user/.cursor/mcp.json");
  EXPECT_EQ(Home({}), "/home/quorvex-user");
  EXPECT_EQ(Home({"", "a//b", "../c"}), "/home/quorvex-user/a/c");
}

TEST(ConfigTest, UnsetHomeGivesRelativePaths) {
  ScopedEnv env;
  env.Unset("HOME");
  EXPECT_EQ(HomeDir(), "");
  EXPECT_EQ(Home({".cursor", "mcp.json"}), ".cursor/mcp.json");
  env.Unset("APPDATA");
  env.Unset("XDG_CONFIG_HOME");
  EXPECT_EQ(RoamingDir(), ".config");
}

TEST(ConfigTest, RoamingDirPrecedence) {
  struct Case {
    const char* appdata;  // nullptr = unset
    const char* xdg;
    std::string want;
  };
  const Case cases[] = {
      {"/r/appdata", "/r/xdg", "/r/appdata"},
      {nullptr, "/r/xdg", "/r/xdg"},
      {"", "/r/xdg", "/r/xdg"},
      {nullptr, nullptr, "/h/.config"},
      {"", "", "/h/.config"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("HOME", "/h");
    c.appdata ? env.Set("APPDATA", c.appdata) : env.Unset("APPDATA");
    c.xdg ? env.Set("XDG_CONFIG_HOME", c.xdg) : env.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(RoamingDir(), c.want)
        << (c.appdata ? c.appdata : "(unset)") << " / " << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace quorvex::config
