// Shared by the runner's tests: a temp dir whose bin/ leads PATH, and polling with a generous
// deadline for things that happen in other processes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "internal/base/testutil.h"

namespace quorvex::run {

class RunFixture : public ::testing::Test {
 protected:
  testutil::TempDir dir_;
  testutil::ScopedEnv env_;
  std::string bin_ = dir_.Join("bin");

  void SetUp() override {
    testutil::MakeDirs(bin_);
    env_.Set("PATH", bin_ + ":/usr/bin:/bin");
  }

  std::string Script(const std::string& name, std::string_view body) {
    return testutil::WriteScript(bin_, name, body);
  }
};

// Polls until pred() holds or 60 s have passed; returns the last pred().
inline bool Eventually(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace quorvex::run
