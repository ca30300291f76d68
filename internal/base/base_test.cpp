#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "internal/base/env.h"
#include "internal/base/error.h"
#include "internal/base/testutil.h"
#include "internal/base/thread.h"

namespace quorvex {
namespace {

TEST(ErrorTest, EmptyMeansNone) {
  Error none;
  EXPECT_TRUE(none.ok());
  EXPECT_FALSE(none);
  EXPECT_EQ(none.text(), "");
  EXPECT_TRUE(Error::Wrap("ctx", none).ok());
  // Being an error does not depend on having text: a default-constructed Error means success, one
  // made from an empty string does not.
  EXPECT_TRUE(Error("").operator bool());
}

TEST(ErrorTest, WrapKeepsCauseReachable) {
  Error root = SysError(ENOENT, "open x");
  Error outer = Error::Wrap("load config", root);
  // The system's wording differs between platforms, so the expected text is built from strerror
  // instead of being spelled out.
  EXPECT_EQ(outer.text(), "load config: open x: " + Error(strerror(ENOENT)).text());
  EXPECT_TRUE(outer.Is(ENOENT));
  EXPECT_FALSE(outer.Is(EACCES));
  // Cause steps back one level, while Root gives the innermost error, which holds the errno value.
  EXPECT_EQ(outer.Cause().text(), root.text());
  EXPECT_EQ(outer.Root().sys(), ENOENT);
}

TEST(ErrorTest, Win32CodesMapToTheErrnoSharedCodeTests) {
  const std::pair<unsigned long, int> cases[] = {
      {80, EEXIST},      // ERROR_FILE_EXISTS
      {183, EEXIST},     // ERROR_ALREADY_EXISTS
      {5, EACCES},       // ERROR_ACCESS_DENIED
      {32, EACCES},      // ERROR_SHARING_VIOLATION
      {2, ENOENT},       // ERROR_FILE_NOT_FOUND
      {3, ENOENT},       // ERROR_PATH_NOT_FOUND
      {145, ENOTEMPTY},  // ERROR_DIR_NOT_EMPTY
      {267, ENOTDIR},    // ERROR_DIRECTORY
      {112, ENOSPC},     // ERROR_DISK_FULL
      {0, EIO},          // not a failure code: never taken for "no error"
      {1234567, EIO},    // no closer match
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(ErrnoFromWin32(code), want) << code;
}

// Hooks start one thread after another, each short, the next often while the last is still
// ending: every one of them must run its function (the Windows thread library lost one in
// a few hundred when a thread was detached after it had returned).
TEST(StartDetachedTest, EveryThreadRunsItsFunction) {
  constexpr int kThreads = 2000;
  struct counter {
    std::mutex mu;
    std::condition_variable cv;
    int ran = 0;
    bool waitFor(int n) {
      std::unique_lock lock(mu);
      return cv.wait_for(lock, std::chrono::seconds(30), [&] { return ran >= n; });
    }
  };
  // Shared, so that a thread late after a failed check still has it.
  auto c = std::make_shared<counter>();
  for (int i = 0; i < kThreads; ++i) {
    StartDetached([c] {
      std::lock_guard lock(c->mu);
      ++c->ran;
      c->cv.notify_all();
    });
    // Every fourth start waits for the threads so far, so that a start often meets a thread
    // that has just returned.
    if (i % 4 == 3) {
      ASSERT_TRUE(c->waitFor(i + 1)) << "a thread of the first " << i + 1 << " never ran";
    }
  }
  EXPECT_TRUE(c->waitFor(kThreads));
}

TEST(EnvTest, SetGetUnsetAndSnapshot) {
  testutil::ScopedEnv scoped;
  // The value contains '=' itself, so only the first '=' of a snapshot entry may separate name
  // from value.
  scoped.Set("QX_ENV_TEST", "a=b c");
  EXPECT_EQ(env::Get("QX_ENV_TEST"), "a=b c");
  bool found = false;
  for (const auto& kv : env::Snapshot()) found |= kv == "QX_ENV_TEST=a=b c";
  EXPECT_TRUE(found);
  scoped.Unset("QX_ENV_TEST");
  EXPECT_FALSE(env::Has("QX_ENV_TEST"));
  EXPECT_EQ(env::Get("QX_ENV_TEST"), "");
}

// There is nothing to assert about the values, which depend on timing; a failure would show as a
// crash or a report from a race detector.
TEST(EnvTest, ConcurrentReadersAndWritersAreSafe) {
  testutil::ScopedEnv scoped;
  scoped.Unset("QX_ENV_RACE");
  std::thread writer([] {
    for (int i = 0; i < 2000; ++i) env::Set("QX_ENV_RACE", std::to_string(i));
  });
  for (int i = 0; i < 2000; ++i) {
    (void)env::Get("QX_ENV_RACE");
    (void)env::Snapshot();
  }
  // A joinable thread must be joined before its destructor runs, or the program terminates.
  writer.join();
}

}  // namespace
}  // namespace quorvex
