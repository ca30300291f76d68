// The side-file format of the fake tools (the fakes themselves run in the runner's tests).
#include "internal/base/fake_tool.h"

#include <gtest/gtest.h>

#include "internal/base/testutil.h"

namespace quorvex::testutil {
namespace {

// Fills a fake with values that could upset a line-based format (CRLF, tab, backslashes, NUL,
// empty text, a nested tool) and takes it through SerializeFake and ParseFake.
TEST(FakeToolTest, SideFileKeepsEveryField) {
  FakeTool inner = Answering("C:\\log dir\\calls.log", "v22.3.0\r\n");
  inner.cmd = true;
  FakeTool tool;
  tool.log = "";
  tool.answers.push_back(FakeAnswer::When(1, "root")
                             .Arg(3, "")
                             .Has("--scope")
                             .Out("line one\nline\ttwo \\ end")
                             .Err(std::string("nul\0here", 8))
                             .Install("{4}\\bin", "claude", inner)
                             .Code(243));
  FakeAnswer last;
  last.pid_file = "C:\\A & B %PATH% ^!\\pid";
  last.child_pid_file = "child pid";
  last.hang = true;
  last.Run("C:\\Program Files\\server.exe").WaitFor("C:\\go here");
  tool.answers.push_back(last);

  std::string name;
  FakeTool back;
  ASSERT_TRUE(ParseFake(SerializeFake("npm", tool), &name, &back));
  EXPECT_EQ(name, "npm");
  // Comparing the serialized texts also covers fields not checked singly below, such as the exit
  // code 243, as far as SerializeFake writes them.
  EXPECT_EQ(SerializeFake(name, back), SerializeFake("npm", tool));
  ASSERT_EQ(back.answers.size(), 2u);
  const FakeAnswer& a = back.answers[0];
  EXPECT_EQ(a.arg_is, (std::vector<std::pair<int, std::string>>{{1, "root"}, {3, ""}}));
  // The explicit length 8 counts the NUL (3 + 1 + 4); built from a plain C string, the expected
  // text would end after "nul". Index 1 is the Err text, added after Out.
  EXPECT_EQ(a.prints[1].second, std::string("nul\0here", 8));
  ASSERT_EQ(a.installs.size(), 1u);
  EXPECT_TRUE(a.installs[0].tool.cmd);
  EXPECT_EQ(a.installs[0].tool.answers[0].prints[0].second, "v22.3.0\r\n");
  EXPECT_EQ(back.answers[1].pid_file, last.pid_file);
  EXPECT_TRUE(back.answers[1].hang);
  EXPECT_EQ(back.answers[1].run, last.run);
  EXPECT_EQ(back.answers[1].wait_for, last.wait_for);

  EXPECT_FALSE(ParseFake("out x\n", &name, &back));  // an answer's field before any answer
  // An unknown escape must fail the parse, not pass through as text.
  EXPECT_FALSE(ParseFake("answer\nout bad\\q\n", &name, &back));
}
}  // namespace
}  // namespace quorvex::testutil
