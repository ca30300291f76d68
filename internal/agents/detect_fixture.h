// A stand-in machine for the detection tests: a temp directory holding the home directory,
// LOCALAPPDATA, APPDATA, ProgramFiles and a search path with nothing else on it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"

namespace quorvex::agents {

class Machine {
 public:
  Machine() {
    // The home directory's variable differs per platform: both name the same folder.
    env_.Set("HOME", root("home"));
    env_.Set("USERPROFILE", root("home"));
    env_.Set("LOCALAPPDATA", root("local"));
    env_.Set("APPDATA", root("roaming"));
    env_.Set("ProgramFiles", root("pf"));
    env_.Set("PATH", root("bin"));
    env_.Unset("XDG_CONFIG_HOME");
    testutil::MakeDirs(root("bin"));
  }
  std::string root(const std::string& rel) const { return dir_.Join(rel); }
  // A file (or, with a trailing '/', a directory) under the root.
  std::string Make(const std::string& rel) const {
    if (rel.ends_with("/")) {
      testutil::MakeDirs(root(rel));
    } else {
      testutil::WriteFile(root(rel), "x");
    }
    return root(rel);
  }
  // An executable program on the search path.
  void Program(const std::string& name) const {
    testutil::WriteFakeTool(root("bin"), name, testutil::Answering(""));
  }
  // Unsets the home directory's variables.
  void NoHome() {
    env_.Unset("HOME");
    env_.Unset("USERPROFILE");
  }
  testutil::ScopedEnv& env() { return env_; }

 private:
  testutil::TempDir dir_;
  testutil::ScopedEnv env_;
};

// A UTF-8 path as std::filesystem takes it: a plain std::string would be read in the ANSI
// code page on Windows, which cannot hold every profile folder's name.
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Changes into a directory for the life of the object.
class WorkingDir {
 public:
  explicit WorkingDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(FsPath(dir));
  }
  ~WorkingDir() { std::filesystem::current_path(old_); }
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

 private:
  std::filesystem::path old_;
};

// Sets a file's modification time to `sec` seconds after a fixed moment of the past.
inline void SetMtime(const std::string& path, int sec) {
  using std::filesystem::file_time_type;
  static const file_time_type anchor = file_time_type::clock::now() - std::chrono::hours(24 * 365);
  std::error_code ec;
  std::filesystem::last_write_time(FsPath(path), anchor + std::chrono::seconds(sec), ec);
  ASSERT_FALSE(ec) << path << ": " << ec.message();
}

}  // namespace quorvex::agents
