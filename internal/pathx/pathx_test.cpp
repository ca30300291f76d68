#include "internal/pathx/pathx.h"

#include <gtest/gtest.h>

namespace quorvex::pathx {
namespace {

TEST(PathxTest, JoinSkipsEmpty) {
  EXPECT_EQ(Join({"", ".cursor", "mcp.json"}), ".cursor/mcp.json");
}

}  // namespace
}  // namespace quorvex::pathx
