/*
 * Checks the POSIX program search, the file status rules and PATH refreshing against real files,
 * links and scripts in temporary directories. LookPathTest offers two directories to place on PATH
 * in a chosen order. RefreshTest redirects the variables behind the install directories and moves
 * into an empty working directory, so what exists is up to each test. Both change state of the
 * whole process, the environment and in places the working directory, so their tests cannot run
 * side by side in threads of one process.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "internal/base/env.h"
#include "internal/base/testutil.h"
#include "internal/pathx/pathx.h"

namespace quorvex::pathx {
namespace {

using testutil::MakeDirs;
using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::WriteFile;
using testutil::WriteScript;

// The two directories start out empty and PATH is left alone; each test sets it after choosing
// which directory comes first.
class LookPathTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedEnv env_;
  std::string a_ = dir_.Join("a"), b_ = dir_.Join("b");
  void SetUp() override {
    MakeDirs(a_);
    MakeDirs(b_);
  }
};

TEST_F(LookPathTest, FirstExecutableRegularFileInPathOrderWins) {
  // The first match by name cannot be run, so the search has to go on to b_. The "other" directory
  // in a_ tests the same for something that is not a regular file.
  WriteFile(a_ + "/tool", "not executable", 0644);
  MakeDirs(a_ + "/other");  // a directory is no program
  WriteScript(b_, "tool", "exit 0\n");
  WriteScript(b_, "other", "exit 0\n");
  env_.Set("PATH", a_ + ":" + b_ + ":" + a_);
  // Written after PATH was set, to show that files are looked up at the time of the call.
  WriteScript(a_, "late", "exit 0\n");

  EXPECT_EQ(LookPath("tool").value, b_ + "/tool");
  EXPECT_EQ(LookPath("other").value, b_ + "/other");
  EXPECT_EQ(LookPath("late").value, a_ + "/late");
  EXPECT_TRUE(LookPath("tool").err.ok());
}

TEST_F(LookPathTest, WorkingDirectoryNeverSuppliesAProgram) {
  WriteScript(dir_.path(), "here", "exit 0\n");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // The values stand for an empty PATH, empty entries alone or between real ones, and relative
  // spellings of the working directory. "a/.." would clean to ".", but it is rejected for not
  // starting with a slash. The script does exist in the working directory, so a search that
  // accepted such an entry would find it.
  for (const std::string& path : {std::string(), std::string(":"), std::string("."),
                                  std::string("./"), b_ + "::" + b_, std::string("a/..")}) {
    env_.Set("PATH", path);
    Result<std::string> r = LookPath("here");
    EXPECT_EQ(r.value, "") << "PATH=" << path;
    EXPECT_EQ(r.err.text(), "exec: \"here\": executable file not found in $PATH");
  }
  // Puts the old working directory back before the fixture's temporary directory goes away.
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(LookPathTest, NameWithSlashIsCheckedAsGiven) {
  const std::string tool = WriteScript(a_, "tool", "exit 0\n");
  WriteFile(a_ + "/data", "x", 0644);
  // PATH names the directory without the tool, so a hit can come only from the path as given.
  env_.Set("PATH", b_);

  EXPECT_EQ(LookPath(tool).value, tool);
  EXPECT_TRUE(LookPath(tool).err.ok());
  Result<std::string> missing = LookPath(a_ + "/nope");
  EXPECT_EQ(missing.err.text(), "exec: \"" + a_ + "/nope\": No such file or directory");
  Result<std::string> data = LookPath(a_ + "/data");
  EXPECT_EQ(data.err.text(), "exec: \"" + a_ + "/data\": Permission denied");
  // A directory gives the same EACCES text as a file without execute permission, because
  // checkExecutable returns that code for anything but a regular file.
  EXPECT_EQ(LookPath(a_).err.text(), "exec: \"" + a_ + "\": Permission denied");
}

TEST_F(LookPathTest, MissingAndEmptyNames) {
  env_.Set("PATH", a_);
  EXPECT_EQ(LookPath("nosuch").err.text(), "exec: \"nosuch\": executable file not found in $PATH");
  EXPECT_EQ(LookPath("").err.text(), "exec: \"\": executable file not found in $PATH");
}

TEST_F(LookPathTest, SkippedProgramsArePassedOver) {
  WriteScript(a_, "claude", "exit 0\n");
  WriteScript(b_, "claude", "exit 0\n");
  env_.Set("PATH", a_ + ":" + b_);
  const auto inA = [this](const std::string& p) { return p.starts_with(a_ + "/"); };
  EXPECT_EQ(LookPath("claude", inA).value, b_ + "/claude");
  // With a slash in the name there is no next entry to fall back to, so a skipped program ends in
  // the ENOENT text although the file exists.
  EXPECT_EQ(LookPath(a_ + "/claude", inA).err.text(),
            "exec: \"" + a_ + "/claude\": No such file or directory");
  EXPECT_EQ(LookPath(b_ + "/claude", inA).value, b_ + "/claude");
}

TEST(FileRulesPosix, StatFollowSamePathAndNoAliases) {
  TempDir dir;
  WriteFile(dir.Join("f"), "x");
  ASSERT_EQ(symlink(dir.Join("f").c_str(), dir.Join("link").c_str()), 0);
  ASSERT_EQ(symlink(dir.Join("none").c_str(), dir.Join("dangling").c_str()), 0);
  EXPECT_EQ(StatFollow(dir.Join("link")).err, 0);
  EXPECT_FALSE(StatFollow(dir.Join("link")).dir);
  EXPECT_TRUE(StatFollow(dir.path()).dir);
  // Links are followed, so one whose target is missing reports ENOENT even though the link itself
  // is there.
  EXPECT_EQ(StatFollow(dir.Join("dangling")).err, ENOENT);
  EXPECT_EQ(StatFollow("").err, ENOENT);
  EXPECT_FALSE(ReadAppAlias(dir.Join("f")).alias);
  EXPECT_TRUE(SamePath("/a/b/../c/", "/a/c"));
  EXPECT_FALSE(SamePath("/a/C", "/a/c"));  // letter case counts here
}

// Every variable Refresh reads points into a temp dir, and the working directory is an empty
// temp dir, so that relative candidates resolve to nothing unless a test creates them.
class RefreshTest : public ::testing::Test {
 protected:
  TempDir root_;
  TempDir cwd_;
  ScopedEnv env_;
  // These are built from root_, so root_ must stay declared above them: members are initialized in
  // declaration order.
  std::string pf_ = root_.Join("pf"), pf86_ = root_.Join("pf86"), roaming_ = root_.Join("roaming"),
              local_ = root_.Join("local"), home_ = root_.Join("home");
  char old_cwd_[4096] = {};

  void SetUp() override {
    env_.Set("ProgramFiles", pf_);
    env_.Set("ProgramFiles(x86)", pf86_);
    env_.Set("APPDATA", roaming_);
    env_.Set("LOCALAPPDATA", local_);
    env_.Set("HOME", home_);
    env_.Set("PATH", "/usr/bin:/bin");
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(cwd_.path().c_str()), 0);
  }
  // TearDown runs before the members are destroyed, so the process has left cwd_ by the time that
  // directory's object goes.
  void TearDown() override { ASSERT_EQ(chdir(old_cwd_), 0); }
};

TEST_F(RefreshTest, ExtraDirsInTableOrder) {
  // The order is part of the check, since it decides which directory is searched first.
  const std::vector<std::string> want = {
      pf_ + "/nodejs",
      pf86_ + "/nodejs",
      roaming_ + "/npm",
      local_ + "/Programs/nodejs",
      pf_ + "/Git/cmd",
      pf86_ + "/Git/cmd",
      home_ + "/.local/bin",
      local_ + "/Programs/Claude",
      local_ + "/Programs/cursor",
      local_ + "/Programs/Microsoft VS Code/bin",
  };
  EXPECT_EQ(extraDirs(home_), want);
}

TEST_F(RefreshTest, UnsetVariablesGiveRelativePaths) {
  env_.Unset("ProgramFiles(x86)");
  env_.Unset("LOCALAPPDATA");
  // With an empty home and two variables unset, the rows built from them lose their first element
  // and get no leading slash. The indices count from 0, so dirs[6] is the home row.
  const std::vector<std::string> dirs = extraDirs("");
  EXPECT_EQ(dirs[1], "nodejs");
  EXPECT_EQ(dirs[5], "Git/cmd");
  EXPECT_EQ(dirs[6], ".local/bin");
  EXPECT_EQ(dirs[9], "Programs/Microsoft VS Code/bin");
}

TEST_F(RefreshTest, NoCandidateKeepsPath) {
  Refresh();
  EXPECT_EQ(env::Get("PATH"), "/usr/bin:/bin");
  env_.Set("PATH", "");
  Refresh();
  EXPECT_EQ(env::Get("PATH"), "");
  // Get alone cannot tell an empty variable from an unset one; Refresh writes PATH even when it
  // found nothing to add.
  EXPECT_TRUE(env::Has("PATH"));
}

TEST_F(RefreshTest, ExistingDirectoriesGoFirstOnceInOrder) {
  MakeDirs(local_ + "/Programs/cursor");
  MakeDirs(home_ + "/.local/bin");
  MakeDirs(pf_ + "/nodejs");
  // A regular file under a candidate's name must be left out, while the link to a directory set up
  // below must count and keep its own path rather than its target's.
  WriteFile(pf_ + "/Git/cmd", "a file, not a directory");
  MakeDirs(root_.Join("real-npm"));
  MakeDirs(roaming_);
  ASSERT_EQ(symlink(root_.Join("real-npm").c_str(), (roaming_ + "/npm").c_str()), 0);
  env_.Set("ProgramFiles(x86)", pf_);  // rows 2 and 6 now repeat rows 1 and 5

  Refresh();
  const std::string front =
      pf_ + "/nodejs:" + roaming_ + "/npm:" + home_ + "/.local/bin:" + local_ + "/Programs/cursor";
  EXPECT_EQ(env::Get("PATH"), front + ":/usr/bin:/bin");

  // Nothing is remembered: a second call prepends again.
  Refresh();
  // Duplicates are dropped among the candidates of one call only; the old PATH is not searched for
  // them.
  EXPECT_EQ(env::Get("PATH"), front + ":" + front + ":/usr/bin:/bin");
}

TEST_F(RefreshTest, RelativeCandidateCountsUnderWorkingDirectory) {
  env_.Unset("ProgramFiles(x86)");
  MakeDirs(cwd_.Join("nodejs"));
  env_.Set("PATH", "");
  Refresh();
  // The unset variable leaves the plain candidate "nodejs", which exists under the working
  // directory. With an empty old PATH it stands alone, without a trailing colon.
  EXPECT_EQ(env::Get("PATH"), "nodejs");
}

TEST_F(RefreshTest, NewDirectoryMakesToolFindable) {
  // The first look-up must fail, or the later success would not prove that Refresh made the
  // difference.
  EXPECT_FALSE(LookPath("quorvex-probe-tool").err.ok());
  MakeDirs(pf_ + "/nodejs");
  WriteScript(pf_ + "/nodejs", "quorvex-probe-tool", "exit 0\n");
  Refresh();
  EXPECT_EQ(LookPath("quorvex-probe-tool").value, pf_ + "/nodejs/quorvex-probe-tool");
}

}  // namespace
}  // namespace quorvex::pathx
