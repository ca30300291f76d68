// Opening targets and reading scheme handlers against fake xdg-open / xdg-mime tools and
// desktop entries in temp data directories.
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/run/run.h"
#include "internal/run/run_internal.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

using testutil::ReadLines;
using testutil::WriteFile;
using testutil::WriteRecordingTool;

class OpenTest : public RunFixture {
 protected:
  std::string log_ = dir_.Join("calls.log");
  std::string data_home_ = dir_.Join("data-home"), d1_ = dir_.Join("d1"), d2_ = dir_.Join("d2");

  void SetUp() override {
    RunFixture::SetUp();
    env_.Set("HOME", dir_.Join("home"));
    env_.Set("XDG_DATA_HOME", data_home_);
    env_.Set("XDG_DATA_DIRS", d1_ + ":" + d2_);
    WriteRecordingTool(bin_, "xdg-open", log_);
  }

  // xdg-mime answering every query with `id`.
  void Configure(const std::string& id, int code = 0) {
    WriteRecordingTool(bin_, "xdg-mime", log_, id, code);
  }

  void Entry(const std::string& data_dir, const std::string& id, const std::string& body) {
    WriteFile(data_dir + "/applications/" + id, body);
  }

  bool Logged(const std::string& line) {
    const std::vector<std::string> lines = ReadLines(log_);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool Opened() {
    for (const std::string& l : ReadLines(log_)) {
      if (l.rfind("xdg-open", 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(OpenTest, ProtocolCommandReadsExecOfTheConfiguredEntry) {
  Configure("quorvex-test.desktop\n");
  Entry(d2_, "quorvex-test.desktop",
        "[Desktop Entry]\nName=Test\nTryExec=/opt/t/bin/t\nExec[de]=/wrong %u\n"
        "Exec = /opt/t/bin/t --open-url %u \nType=Application\n"
        "[Desktop Action new]\nExec=/opt/t/bin/t --new\n");
  Handler found = ProtocolCommand("cursor");
  EXPECT_TRUE(found.ok);
  EXPECT_EQ(found.command, "/opt/t/bin/t --open-url %u ");  // as stored, blank included
  EXPECT_TRUE(Logged("xdg-mime\tquery\tdefault\tx-scheme-handler/cursor"));

  // The user's own data directory comes first, then the system ones in order.
  Entry(d1_, "quorvex-test.desktop", "[Desktop Entry]\nExec=/d1/t %u\n");
  EXPECT_EQ(ProtocolCommand("cursor").command, "/d1/t %u");
  Entry(data_home_, "quorvex-test.desktop", "[Desktop Entry]\nExec=/home/t %u\n");
  EXPECT_EQ(ProtocolCommand("cursor").command, "/home/t %u");

  env_.Unset("XDG_DATA_HOME");
  Entry(dir_.Join("home/.local/share"), "quorvex-test.desktop", "[Desktop Entry]\nExec=/dflt\n");
  EXPECT_EQ(ProtocolCommand("cursor").command, "/dflt");
}

TEST_F(OpenTest, ProtocolCommandAbsentCases) {
  struct Case {
    const char* what;
    std::string id;
    int code;
    std::string entry;  // written as d1/applications/<id> when non-empty
  };
  const Case cases[] = {
      {"no handler configured", "", 0, ""},
      {"xdg-mime fails", "t.desktop", 1, "[Desktop Entry]\nExec=/t\n"},
      {"entry file missing", "t.desktop", 0, ""},
      {"only white space", "t.desktop", 0, "[Desktop Entry]\nExec= \t \n"},
      {"empty value", "t.desktop", 0, "[Desktop Entry]\nExec=\n"},
      {"Exec only in an action", "t.desktop", 0,
       "[Desktop Entry]\nName=T\n[Desktop Action x]\nExec=/t\n"},
      {"id escaping applications/", "../t.desktop", 0, ""},
  };
  for (const Case& c : cases) {
    testutil::TempDir d1;
    env_.Set("XDG_DATA_DIRS", d1.path());
    Configure(c.id, c.code);
    if (!c.entry.empty()) Entry(d1.path(), c.id, c.entry);
    if (c.id == "../t.desktop") WriteFile(d1.path() + "/t.desktop", "[Desktop Entry]\nExec=/x\n");
    Handler got = ProtocolCommand("quorvex");
    EXPECT_FALSE(got.ok) << c.what;
    EXPECT_EQ(got.command, "") << c.what;
  }

  env_.Set("PATH", dir_.Join("empty"));  // no xdg-mime at all
  EXPECT_FALSE(ProtocolCommand("quorvex").ok);
  EXPECT_FALSE(schemeRegistered("quorvex"));
}

TEST_F(OpenTest, SchemeRegisteredNeedsOnlyAHandlerId) {
  Configure("");
  EXPECT_FALSE(schemeRegistered("claude"));
  Configure("claude-handler.desktop\n");  // no entry file: still configured
  EXPECT_TRUE(schemeRegistered("claude"));
  EXPECT_FALSE(ProtocolCommand("claude").ok);
}

TEST_F(OpenTest, RegisteredUrlGoesToXdgOpenDetached) {
  Configure("cursor.desktop\n");
  const std::string url = "cursor://anysphere.cursor-deeplink/prompt?text=a b&x='1'";
  EXPECT_TRUE(OpenPath(url).ok());
  EXPECT_TRUE(Logged("xdg-mime\tquery\tdefault\tx-scheme-handler/cursor"));
  EXPECT_TRUE(Eventually([&] { return Logged("xdg-open\t" + url); }));
}

TEST_F(OpenTest, UnregisteredUrlFailsAndStartsNothing) {
  Configure("");
  Error err = OpenPath("quorvex-none://x/y");
  EXPECT_EQ(err.text(), "open quorvex-none://x/y: no application is associated");
  EXPECT_FALSE(Opened());
}

TEST_F(OpenTest, SchemeWithLeadingDigitIsAUrl) {
  Configure("h.desktop\n");
  EXPECT_TRUE(OpenPath("1x://y").ok());
  EXPECT_TRUE(Logged("xdg-mime\tquery\tdefault\tx-scheme-handler/1x"));
  EXPECT_TRUE(Eventually([&] { return Logged("xdg-open\t1x://y"); }));
}

TEST_F(OpenTest, ShellLocationsAndNonProgramsFallBackToTheOpener) {
  Configure("never-asked.desktop\n");
  for (const std::string& target :
       std::vector<std::string>{"SHELL:AppsFolder\\Claude_pzs8sxrjxfjjc!Claude",
                                "shell:AppsFolder\\X", "a b://c", dir_.Join("notes.txt")}) {
    if (target == dir_.Join("notes.txt")) WriteFile(target, "not a program", 0644);
    EXPECT_TRUE(OpenPath(target).ok()) << target;
    EXPECT_TRUE(Logged("xdg-open\t" + target)) << target;  // waited for, so already there
  }
  for (const std::string& line : ReadLines(log_))
    EXPECT_EQ(line.rfind("xdg-mime", 0), std::string::npos);
}

TEST_F(OpenTest, ProgramTargetIsStartedItself) {
  const std::string marker = dir_.Join("started");
  const std::string q = testutil::ShellQuote(marker);
  const std::string app =
      Script("app", "echo \"$#\" > " + q + ".tmp; mv " + q + ".tmp " + q + "\n");
  EXPECT_TRUE(OpenPath(app).ok());
  EXPECT_TRUE(Eventually([&] { return testutil::Exists(marker); }));
  EXPECT_EQ(testutil::ReadFile(marker), "0\n");
  EXPECT_FALSE(Opened());
}

TEST_F(OpenTest, OpenerFailures) {
  WriteRecordingTool(bin_, "xdg-open", log_, "", 4);
  const std::string doc = dir_.Join("doc.pdf");
  EXPECT_EQ(OpenPath(doc).text(), "open " + doc + ": exit status 4");
  EXPECT_EQ(shellExecute(doc).Cause().text(), "exit status 4");

  // A handler is configured, but there is no opener to start at all.
  Configure("h.desktop\n");
  env_.Set("PATH", bin_);
  std::remove((bin_ + "/xdg-open").c_str());
  EXPECT_EQ(OpenPath("h://x").text(),
            "open h://x: exec: \"xdg-open\": executable file not found in $PATH");
}

}  // namespace
}  // namespace quorvex::run
