// quorvex-mcpcfg stopped by a signal in the middle of rewriting a large file: whatever the
// moment, the file holds its old or its new content and no temporary file is left beside it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/testutil.h"
#include "tools/mcpcfg/big_config.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using quorvex::testutil::ReadFile;
using quorvex::testutil::WriteFile;

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") out.push_back(name);
    }
    closedir(d);
  }
  return out;
}

// Starts the tool on file with the three signals at their default action, whatever the test
// runner set.
pid_t start(const std::string& file) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t dfl;
  sigemptyset(&dfl);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&dfl, sig);
  posix_spawnattr_setsigdefault(&attr, &dfl);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> argv = {QX_MCPCFG, "cursor", file};
  std::vector<char*> ptrs;
  for (std::string& a : argv) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, QX_MCPCFG, nullptr, &attr, ptrs.data(), environ) != 0) pid = 0;
  posix_spawnattr_destroy(&attr);
  return pid;
}

int finish(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST(McpcfgSignals, StoppedAtAnyMomentLeavesOldOrNewContentAndNoTemporaryFile) {
  quorvex::testutil::TempDir tmp;
  const std::string old = bigConfig();

  // The new content, and how long a whole run takes, to spread the stops over it.
  const std::string full = tmp.Join("full/mcp.json");
  WriteFile(full, old);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = start(full);
  ASSERT_GT(pid, 0);
  int status = finish(pid);
  auto runTime = std::chrono::steady_clock::now() - t0;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string fresh = ReadFile(full);
  ASSERT_NE(fresh, old);

  const std::string dir = tmp.Join("run");
  const std::string file = dir + "/mcp.json";
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  constexpr int kSpread = 12;    // stops at evenly spread moments of a run
  constexpr int kInFlight = 12;  // stops while a temporary file is seen
  int seen = 0;
  for (int round = 0; round < kSpread + kInFlight * 3 && (round < kSpread || seen < kInFlight);
       ++round) {
    const int sig = signals[round % 3];
    SCOPED_TRACE("round " + std::to_string(round) + ", signal " + std::to_string(sig));
    std::filesystem::remove_all(dir);  // a failed round's leftovers must not spill over
    WriteFile(file, old);
    pid = start(file);
    ASSERT_GT(pid, 0);
    if (round < kSpread) {
      std::this_thread::sleep_for(runTime * round / kSpread);
    } else {
      // Wait for the temporary file to show, then stop at once or a little later.
      bool tempSeen = false;
      while (!tempSeen && waitpid(pid, &status, WNOHANG) == 0) tempSeen = entries(dir).size() > 1;
      if (!tempSeen) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        continue;  // finished before we looked: no stop to check
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 8)));
      ++seen;
    }
    kill(pid, sig);
    status = finish(pid);
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "status " << status;
    std::string now = ReadFile(file);
    EXPECT_TRUE(now == old || now == fresh) << "partial content, " << now.size() << " bytes";
    EXPECT_EQ(entries(dir), std::vector<std::string>{"mcp.json"});
  }
  EXPECT_GE(seen, kInFlight) << "too few stops while a temporary file existed";
}

}  // namespace
