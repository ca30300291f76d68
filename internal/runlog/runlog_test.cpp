#include "internal/runlog/runlog.h"

#include <gtest/gtest.h>

#include "internal/base/testutil.h"
#include "internal/runlog/runlog_fixture.h"

namespace quorvex::runlog {
namespace {

using testutil::ReadFile;
using testutil::ReadLines;
using Lines = std::vector<std::string>;

class RunLog : public LogFolder {};

TEST_F(RunLog, NewFileInTheDefaultFolderStartsWithVersionAndPlatform) {
  ASSERT_TRUE(Open().ok());
  const std::string path = Path();
  ASSERT_EQ(Names(DefaultDir()).size(), 1u);
  EXPECT_EQ(u8(path).parent_path(), u8(DefaultDir()));
  EXPECT_EQ(Folder(), DefaultDir());
  const std::string name = Names(DefaultDir())[0];
  EXPECT_TRUE(name.starts_with("quorvex-setup-") && name.ends_with(".log")) << name;
  EXPECT_EQ(name.size(), std::string("quorvex-setup-20250131-140509.log").size()) << name;
  Line("detected: Cursor");
  Close();
  EXPECT_EQ(Path(), "");
  EXPECT_EQ(Folder(), "");
  Line("after the end");
  Lines lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Quorvex Setup " QX_VERSION " on "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].substr(12), " detected: Cursor");
}

TEST_F(RunLog, KeepsTheNewestTenOfItsOwnFilesAndNothingElseIsTouched) {
  const std::string dir = DefaultDir();
  for (int i = 10; i < 22; ++i) {
    testutil::WriteFile(dir + "/quorvex-setup-20000101-0000" + std::to_string(i) + ".log", "x");
  }
  testutil::WriteFile(dir + "/notes.txt", "mine");
  testutil::WriteFile(dir + "/quorvex-setup-keep.txt", "mine");
  ASSERT_TRUE(Open().ok());
  Lines names = Names(dir);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0], "notes.txt");
  // The nine newest old ones and the new one; the new one sorts last.
  EXPECT_EQ(names[1], "quorvex-setup-20000101-000013.log");
  EXPECT_EQ(names[9], "quorvex-setup-20000101-000021.log");
  EXPECT_EQ(u8(dir) / u8(names[10]), u8(Path()));
  EXPECT_EQ(names[11], "quorvex-setup-keep.txt");
}

TEST_F(RunLog, TwoRunsInOneSecondGetTwoFiles) {
  ASSERT_TRUE(Open().ok());
  const std::string first = Path();
  ASSERT_TRUE(Open().ok());
  EXPECT_NE(Path(), first);
  EXPECT_EQ(Names(DefaultDir()).size(), 2u);
}

TEST_F(RunLog, AChosenFileIsAppendedTo) {
  const std::string file = tmp_.Join("Zoë's logs/setup.log");
  testutil::WriteFile(file, "earlier run\n");
  ASSERT_TRUE(Open(file).ok());
  EXPECT_EQ(Path(), file);
  Line("second run");
  Close();
  Lines lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier run");
  EXPECT_NE(lines[2].find("second run"), std::string::npos);
  EXPECT_FALSE(testutil::Exists(DefaultDir())) << "nothing in the default folder";
}

TEST_F(RunLog, ALogThatCannotBeOpenedIsNoLog) {
  testutil::WriteFile(tmp_.Join("file"), "");
  Error err = Open(tmp_.Join("file/sub/setup.log"));
  EXPECT_FALSE(err.ok());
  EXPECT_NE(err.text().find("setup.log"), std::string::npos) << err.text();
  EXPECT_EQ(Path(), "");
  Line("goes nowhere");  // and does not crash
  env_.Set("XDG_STATE_HOME", tmp_.Join("file"));
  env_.Set("TMP", tmp_.Join("file"));
  env_.Set("TEMP", tmp_.Join("file"));
  EXPECT_FALSE(Open().ok());
  EXPECT_EQ(Path(), "");
}

TEST_F(RunLog, CommandsAndFiles) {
  const std::string file = tmp_.Join("setup.log");
  ASSERT_TRUE(Open(file).ok());
  Command("C:\\Program Files\\nodejs\\npx.cmd", {"-y", "@quorvex/mcp-server", ""}, Error(),
          std::chrono::milliseconds(1234), "fetched\n\nready\n");
  Command("/bin/winget", {"install"},
          Error::WithCause("/bin/winget install: exit status 1\nNo package found",
                           Error("exit status 1")),
          std::chrono::milliseconds(50), "No package found\n");
  FileWritten("/h/.cursor/mcp.json", true, 120, 310, Error());
  FileWritten("/h/Code/User/mcp.json", false, 0, 200, Error());
  FileWritten("/h/ro.json", true, 7, 0, Error("write /h/ro.json: Permission denied"));
  Close();
  Lines lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 14u);
  auto body = [&](size_t i) { return lines[i].substr(13); };
  EXPECT_EQ(body(1), "run: \"C:\\Program Files\\nodejs\\npx.cmd\" -y @quorvex/mcp-server \"\"");
  EXPECT_EQ(body(2), "exit status 0 after 1.23 s");
  EXPECT_EQ(body(3), "| fetched");
  EXPECT_EQ(body(4), "| ready");
  EXPECT_EQ(body(5), "run: /bin/winget install");
  EXPECT_EQ(body(6), "exit status 1 after 0.05 s");
  EXPECT_EQ(body(7), "| No package found");
  EXPECT_EQ(body(8), "write: /h/.cursor/mcp.json");
  EXPECT_EQ(body(9), "120 bytes before, 310 bytes after");
  EXPECT_EQ(body(11), "created, 200 bytes after");
  EXPECT_EQ(body(13), "7 bytes before, not written: write /h/ro.json: Permission denied");
}

TEST(Tail, LastNonEmptyLines) {
  struct Case {
    std::string output;
    size_t n;
    Lines want;
  };
  const std::string longLine = std::string(299, 'a') + "\u00e9" + "tail";
  const Case cases[] = {
      {"", 8, {}},
      {"\n\n  \n", 8, {}},
      {"one", 8, {"one"}},
      {"one\r\ntwo  \r\n\r\nthree\n", 2, {"two", "three"}},
      {"a\nb\nc\nd", 3, {"b", "c", "d"}},
      // Cut at 300 bytes, never inside a character.
      {longLine, 8, {std::string(299, 'a')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tail(c.output, c.n), c.want) << c.output;
}

}  // namespace
}  // namespace quorvex::runlog
