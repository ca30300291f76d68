// The configuration-file writes on POSIX: permission bits, owners, symbolic links and write
// failures the system can be made to produce.
#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/base/testutil.h"
#include "internal/mcp/file.h"
#include "internal/mcp/mcp.h"

namespace quorvex::mcp {
namespace {

using testutil::MakeDirs;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

// The member has nothing to do with the server entry, so finding "keep": true afterwards shows
// that the rest of the document survived. The spacing matches what the writer produces.
const std::string kOld = "{\"keep\": true}\n";

// Sorted because readdir returns names in no fixed order. A directory that cannot be opened gives
// an empty list, which then fails the comparison with the expected names.
std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Follows symbolic links. The mask leaves at most 07777, so the failure value 0xFFFF can never
// equal a real mode.
unsigned modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

bool privileged() {
  return geteuid() == 0;
}

TEST(ConfigFilePosixTest, MissingDirectoriesAreCreatedWithTheirModes) {
  TempDir dir;
  std::string path = dir.Join("x/y/z/mcp.json");
  ASSERT_FALSE(UpsertCursor(path));
  // The mask can only be read by setting it, so the second call puts the old one back. With a mask
  // of 077 the directories are expected as 0700, while the file is 0644 whatever the mask.
  mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(modeOf(dir.Join("x/y")), 0755u & ~mask);
  EXPECT_EQ(modeOf(path), 0644u);
}

TEST(ConfigFilePosixTest, PermissionBitsAreKept) {
  for (unsigned mode : {0600u, 0640u, 0664u, 0200u}) {
    TempDir dir;
    std::string path = dir.Join("mcp.json");
    WriteFile(path, kOld, static_cast<int>(mode));
    // Root can read a file of mode 0200, so for root this mode goes through the normal checks
    // below.
    if (mode == 0200u && !privileged()) {
      // Write-only: we cannot read it, so we must not write it either.
      Error err = UpsertCursor(path);
      EXPECT_TRUE(err.Is(EACCES)) << err.text();
      continue;
    }
    ASSERT_FALSE(UpsertCursor(path)) << mode;
    EXPECT_EQ(modeOf(path), mode);
    EXPECT_NE(ReadFile(path).find("\"keep\": true"), std::string::npos);
  }
}

TEST(ConfigFilePosixTest, SymbolicLinkStaysAndItsFileIsReplaced) {
  TempDir dir;
  std::string real = dir.Join("real/mcp.json");
  WriteFile(real, kOld, 0600);
  MakeDirs(dir.Join("home/.cursor"));
  // A relative link, through a second link.
  ASSERT_EQ(symlink("../../real/mcp.json", dir.Join("home/.cursor/hop").c_str()), 0);
  // The chain is mcp.json to hop to ../../real/mcp.json. A relative target is resolved from the
  // directory that holds the link, so two steps up from home/.cursor lead to the temporary
  // directory.
  ASSERT_EQ(symlink("hop", dir.Join("home/.cursor/mcp.json").c_str()), 0);
  std::string path = dir.Join("home/.cursor/mcp.json");
  ASSERT_FALSE(UpsertCursor(path));
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link was still there.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(ReadFile(real).find("@quorvex/mcp-server"), std::string::npos);
  EXPECT_NE(ReadFile(real).find("\"keep\": true"), std::string::npos);
  EXPECT_EQ(modeOf(real), 0600u);
  // Both directories are listed, so a temporary file left beside the link or beside its target
  // would be noticed.
  EXPECT_EQ(names(dir.Join("real")), std::vector<std::string>{"mcp.json"});
  EXPECT_EQ(names(dir.Join("home/.cursor")), (std::vector<std::string>{"hop", "mcp.json"}));
}

TEST(ConfigFilePosixTest, DanglingLinkGetsItsFileCreated) {
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  // Neither the target nor its directory exists yet, so the write has to create both.
  ASSERT_EQ(symlink(dir.Join("elsewhere/target.json").c_str(), path.c_str()), 0);
  ASSERT_FALSE(UpsertCursor(path));
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(ReadFile(dir.Join("elsewhere/target.json")).find("quorvex"), std::string::npos);
}

TEST(ConfigFilePosixTest, LinkLoopIsAnError) {
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  ASSERT_EQ(symlink("mcp.json", path.c_str()), 0);
  Error err = UpsertCursor(path);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Is(ELOOP)) << err.text();
}

TEST(ConfigFilePosixTest, UnwritableDirectoryLeavesNothingBehind) {
  if (privileged()) GTEST_SKIP() << "running as root: directory permissions are not enforced";
  TempDir dir;
  std::string sub = dir.Join("locked");
  std::string path = sub + "/mcp.json";
  WriteFile(path, kOld, 0644);
  // The file itself stays writable at 0644; only new names in the directory are forbidden. The
  // expected failure therefore depends on the write needing to create a file there.
  ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
  Error err = UpsertCursor(path);
  // Restored before the first ASSERT can return, since a file in a locked directory could not be
  // removed afterwards.
  chmod(sub.c_str(), 0755);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Is(EACCES)) << err.text();
  // The message names the path that was asked for and not a temporary file.
  EXPECT_EQ(err.text(), "write " + path + ": Permission denied");
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(names(sub), std::vector<std::string>{"mcp.json"});
}

TEST(ConfigFilePosixTest, UnreadableFileIsTheReadError) {
  if (privileged()) GTEST_SKIP() << "running as root: file permissions are not enforced";
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  WriteFile(path, kOld, 0000);
  Error err = UpsertCursor(path);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.text(), "open " + path + ": Permission denied");
}

// A write that fails half way (here: the file size limit) keeps the old content and leaves
// no temporary file. Works whoever runs the test.
TEST(ConfigFilePosixTest, FailedWriteKeepsOldContentAndNoTempFile) {
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  WriteFile(path, kOld);
  struct sigaction ignore {
  }, old_action{};
  // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
  // with EFBIG, which the code can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  // 40 bytes hold the old content but not the document with the new entry. Only the soft limit is
  // lowered, so an unprivileged process can raise it again.
  small.rlim_cur = 40;
  setrlimit(RLIMIT_FSIZE, &small);
  Error err = UpsertCursor(path);
  // The limit applies to the whole process, so it is lifted before the checks below, whose own
  // output might go to a file.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Is(EFBIG)) << err.text();
  EXPECT_TRUE(err.text().starts_with("write " + path + ": ")) << err.text();
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"mcp.json"});
}

// Only path strings are computed and no file is touched. APPDATA wins over XDG_CONFIG_HOME, which
// wins over .config in the home directory, so both are unset first to keep the machine's own
// environment out of the result.
TEST(ConfigFilePosixTest, VSCodeFileFollowsTheRoamingDirectory) {
  testutil::ScopedEnv env;
  env.Set("HOME", "/home/u");
  env.Unset("APPDATA");
  env.Unset("XDG_CONFIG_HOME");
  EXPECT_EQ(CursorPath(), "/home/u/.cursor/mcp.json");
  EXPECT_EQ(VSCodePath(), "/home/u/.config/Code/User/mcp.json");
  env.Set("XDG_CONFIG_HOME", "/xdg");
  EXPECT_EQ(VSCodePath(), "/xdg/Code/User/mcp.json");
  env.Set("APPDATA", "/roam");
  EXPECT_EQ(VSCodePath(), "/roam/Code/User/mcp.json");
}

}  // namespace
}  // namespace quorvex::mcp
