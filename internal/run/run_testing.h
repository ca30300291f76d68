// Shared by the runner's tests: a temp dir whose bin/ leads PATH, polling with a generous
// deadline for things that happen in other processes, and a look at /proc.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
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

// Field n (1-based) of /proc/PID/stat; "" when the process is gone. The command name in
// field 2 of our scripts has no blanks.
inline std::string statField(int pid, int n) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < n && f >> field; ++i) {
  }
  return f ? field : std::string();
}

inline bool gone(int pid) {
  const std::string state = statField(pid, 3);
  return state.empty() || state == "Z" || state == "X";
}

}  // namespace quorvex::run
