// Removal at the process's end runs in a child process each (a gtest death test, forked):
// once a process has begun to end, it enters no temporary file again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/tempfiles.h"
#include "internal/base/testutil.h"

namespace quorvex::tempfiles {
namespace {

using namespace std::chrono_literals;
using testutil::Exists;

// Enters path, creates it and says so: a file in flight.
void createEntered(Entry& e, const std::string& path) {
  if (e.Begin(path)) _exit(90);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  e.Created();
  if (fd < 0) _exit(91);
  ::close(fd);
}

class TempFilesEnd : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
  testutil::TempDir dir_;
};

// The ways a process ends that remove what is in flight, and how each shows in the status.
TEST_F(TempFilesEnd, EntriesInFlightAreRemovedTargetsAndOtherFilesStay) {
  struct Case {
    const char* name;
    int sig;  // 0: the window's exit, RemoveAll and then _exit
  };
  const Case cases[] = {
      {"RemoveAll", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempDir d;
    auto inFlight = [&] {
      if (InstallRemovalOnSignals()) _exit(92);
      Entry live, creating, renamed;
      createEntered(live, d.Join("live"));
      // Ended right after the create call returned, before the owner could say so.
      if (creating.Begin(d.Join("creating"))) _exit(90);
      ::close(::open(d.Join("creating").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      // Renamed over its target and released: the target is no temporary file.
      createEntered(renamed, d.Join("renamed"));
      if (::rename(d.Join("renamed").c_str(), d.Join("target").c_str()) != 0) _exit(93);
      renamed.Release();
      testutil::WriteFile(d.Join("other"), "never entered");
      if (c.sig == 0) {
        creating.Created();  // the exiting thread has no create call of its own under way
        RemoveAll();
        _exit(0);
      }
      raise(c.sig);
      _exit(94);  // not reached: the signal ends the process as it would have without us
    };
    std::function<bool(int)> status = ::testing::ExitedWithCode(0);
    if (c.sig != 0) status = ::testing::KilledBySignal(c.sig);
    EXPECT_EXIT(inFlight(), status, "");
    EXPECT_FALSE(Exists(d.Join("live")));
    EXPECT_FALSE(Exists(d.Join("creating")));
    EXPECT_TRUE(Exists(d.Join("target")));
    EXPECT_TRUE(Exists(d.Join("other")));
  }
}

TEST_F(TempFilesEnd, NothingBeginsOnceTheProcessIsEnding) {
  EXPECT_EXIT(
      {
        RemoveAll();
        Entry e;
        Error err = e.Begin(dir_.Join("late"));
        _exit(err.Is(ECANCELED) && !e.tracked() ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(TempFilesEnd, AnIgnoredSignalStaysIgnored) {
  std::string path = dir_.Join("kept");
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        if (InstallRemovalOnSignals()) _exit(92);
        Entry e;
        createEntered(e, path);
        raise(SIGHUP);
        _exit(8);
      },
      ::testing::ExitedWithCode(8), "");
  EXPECT_TRUE(Exists(path));
}

// The end must not overtake a create call under way on another thread: a file created just
// after the removal would outlive the process.
TEST_F(TempFilesEnd, RemoveAllWaitsForACreateCallUnderWay) {
  std::string path = dir_.Join("slow");
  EXPECT_EXIT(
      {
        std::atomic<bool> begun{false};
        std::thread([&] {
          Entry e;
          if (e.Begin(path)) _exit(90);
          begun = true;
          std::this_thread::sleep_for(100ms);  // a slow create call
          ::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
          e.Created();
          for (;;) std::this_thread::sleep_for(1s);
        }).detach();
        while (!begun) std::this_thread::yield();
        RemoveAll();
        std::this_thread::sleep_for(300ms);  // room for a late create to show
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(Exists(path));
}

// While a file is being put in its target's place (Windows' ReplaceFileW takes several
// steps, and between them only the temporary file holds the new content), the end waits for
// the move; a move that never ends leaves its file rather than lose what it holds.
TEST_F(TempFilesEnd, RemoveAllWaitsForAMoveAndLeavesAFileStillMoving) {
  const std::string moved = dir_.Join("moved.tmp"), target = dir_.Join("target"),
                    stuck = dir_.Join("stuck.tmp");
  EXPECT_EXIT(
      {
        std::atomic<int> moving{0};
        for (const std::string* p : {&moved, &stuck}) {
          std::thread([&, p] {
            Entry e;
            createEntered(e, *p);
            e.Moving();
            ++moving;
            if (p == &stuck) {
              for (;;) std::this_thread::sleep_for(1s);
            }
            std::this_thread::sleep_for(100ms);  // a slow move
            if (::rename(p->c_str(), target.c_str()) != 0) _exit(92);
            e.Release();
            for (;;) std::this_thread::sleep_for(1s);
          }).detach();
        }
        while (moving < 2) std::this_thread::yield();
        RemoveAll();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(Exists(target)) << "the move was overtaken";
  EXPECT_FALSE(Exists(moved));
  EXPECT_TRUE(Exists(stuck)) << "a file still moving was removed";
}

// Threads keep files in flight, each up to three at once (entering, creating, removing and
// releasing them in turn), while the process ends: whatever moment the end catches each of
// them at, no file is left.
TEST_F(TempFilesEnd, BusyWritersLeaveNothing) {
  const std::string root = dir_.path();
  EXPECT_EXIT(
      {
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
          writers.emplace_back([t, &root] {
            Entry ring[3];
            std::string paths[3];
            for (int i = 0;; ++i) {
              const int k = i % 3;
              if (!paths[k].empty()) {
                ::unlink(paths[k].c_str());
                ring[k].Release();
              }
              paths[k] = root + "/w" + std::to_string(t) + "-" + std::to_string(i);
              if (ring[k].Begin(paths[k])) break;  // ending: the others stay as they are
              int fd = ::open(paths[k].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
              ring[k].Created();
              if (fd >= 0) ::close(fd);
            }
            for (;;) std::this_thread::sleep_for(1s);
          });
        }
        std::this_thread::sleep_for(50ms);
        RemoveAll();
        std::this_thread::sleep_for(100ms);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(root)) left.push_back(e.path());
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST(TempFiles, ALongestPathFits) {
  Entry e;
  ASSERT_FALSE(e.Begin(std::string(kPathBytes - 1, 'a')));
  EXPECT_TRUE(e.tracked());
}

}  // namespace
}  // namespace quorvex::tempfiles
