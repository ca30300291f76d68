// Shared by the runner's tests: a temp dir whose bin/ leads PATH, and polling with a generous
// deadline for things that happen in other processes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "internal/base/env.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/pathx/pathx.h"

namespace quorvex::run {

class RunFixture : public ::testing::Test {
 protected:
  testutil::TempDir dir_;
  testutil::ScopedEnv env_;
  std::string bin_ = dir_.Join("bin");

  void SetUp() override {
    testutil::MakeDirs(bin_);
    // The system's own folders stay on PATH for the POSIX tests' scripts.
    env_.Set("PATH", bin_ + pathx::kListSep + env::Get("PATH"));
  }

  // A fake tool in bin/ (fake_tool.h); for a .cmd one on Windows when cmd is set.
  std::string Fake(const std::string& name, testutil::FakeTool tool, bool cmd = false) {
    tool.cmd = cmd;
    return testutil::WriteFakeTool(bin_, name, tool);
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
