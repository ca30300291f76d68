#include <gtest/gtest.h>

#include "internal/base/testutil.h"
#include "internal/config/config.h"

namespace quorvex::config {
namespace {

using testutil::ScopedEnv;

const std::string kHome = "C:\\Users\\Zo\xC3\xAB \xCE\xA9mega";  // Zoë Ωmega

TEST(ConfigTest, HomeIsTheUserProfile) {
  ScopedEnv env;
  env.Set("USERPROFILE", kHome);
  env.Set("HOME", "C:\\not-the-home");
  EXPECT_EQ(HomeDir(), kHome);
  EXPECT_EQ(Home({".cursor", "mcp.json"}), kHome + "\\.cursor\\mcp.json");
  EXPECT_EQ(Home({}), kHome);
  EXPECT_EQ(Home({"", "a//b", "../c"}), kHome + "\\a\\c");
}

TEST(ConfigTest, UnsetProfileGivesRelativePaths) {
  ScopedEnv env;
  env.Unset("USERPROFILE");
  env.Unset("APPDATA");
  EXPECT_EQ(HomeDir(), "");
  EXPECT_EQ(Home({".cursor", "mcp.json"}), ".cursor\\mcp.json");
  EXPECT_EQ(RoamingDir(), "AppData\\Roaming");
}

TEST(ConfigTest, RoamingDirIsAppDataElseUnderTheProfile) {
  struct Case {
    const char* appdata;  // nullptr = unset
    std::string want;
  };
  const Case cases[] = {
      {"D:\\Roaming \xCE\xA9", "D:\\Roaming \xCE\xA9"},
      {nullptr, kHome + "\\AppData\\Roaming"},
      {"", kHome + "\\AppData\\Roaming"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("USERPROFILE", kHome);
    env.Set("XDG_CONFIG_HOME", "C:\\xdg");  // means nothing on Windows
    c.appdata ? env.Set("APPDATA", c.appdata) : env.Unset("APPDATA");
    EXPECT_EQ(RoamingDir(), c.want) << (c.appdata ? c.appdata : "(unset)");
  }
}

}  // namespace
}  // namespace quorvex::config
