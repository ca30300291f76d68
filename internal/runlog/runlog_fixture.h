// What the run log's tests share: a log folder of their own and the names in a folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "internal/base/testutil.h"
#include "internal/runlog/runlog.h"
#include "internal/runlog/runlog_internal.h"

namespace quorvex::runlog {

// The names of the entries of a folder, sorted.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(u8(dir))) {
    out.push_back(fromU8(e.path().filename()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A log folder of its own: both platforms' variables name it.
class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("XDG_STATE_HOME", tmp_.Join("state"));
    env_.Set("TMP", tmp_.Join("state"));
    env_.Set("TEMP", tmp_.Join("state"));
  }
  void TearDown() override { Close(); }

  testutil::TempDir tmp_;
  testutil::ScopedEnv env_;
};

}  // namespace quorvex::runlog
