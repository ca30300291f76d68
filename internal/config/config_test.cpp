#include "internal/config/config.h"

#include <gtest/gtest.h>

#include "internal/base/testutil.h"

namespace quorvex::config {
namespace {

TEST(ConfigTest, HomeWithUnsetHomeIsRelative) {
  testutil::ScopedEnv env;
  env.Unset("HOME");
  EXPECT_EQ(Home({".cursor", "mcp.json"}), ".cursor/mcp.json");
}

}  // namespace
}  // namespace quorvex::config
