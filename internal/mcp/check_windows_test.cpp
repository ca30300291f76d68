// The server check on Windows: what a server writes to stderr in the console's code page.
#include <gtest/gtest.h>
#include <windows.h>

#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/mcp/check.h"

namespace quorvex::mcp {
namespace {

class CheckWindowsTest : public ::testing::Test, public testutil::FakeMachine {};

TEST_F(CheckWindowsTest, StderrThatIsNotUtf8IsReadInTheOemCodePage) {
  // npx failing before the server starts, as npm prints a profile path such as C:\Users\Zoë
  // in code page 850 or 437.
  testutil::FakeTool npx;
  npx.answers.push_back(testutil::FakeAnswer().Err("npm ERR! C:\\Users\\Zo\x89\n").Code(1));
  npx.cmd = true;
  testutil::WriteFakeTool(bin(), "npx", npx);
  const std::string text = CheckServer(nullptr).err.text();
  EXPECT_TRUE(IsValidUtf8(text)) << text;
  if (GetOEMCP() == 437 || GetOEMCP() == 850) {
    EXPECT_EQ(text.substr(0, text.find('\n')), "npm ERR! C:\\Users\\Zo\u00eb");
  }
}

}  // namespace
}  // namespace quorvex::mcp
