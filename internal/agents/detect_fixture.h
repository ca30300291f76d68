// A stand-in machine for the detection tests: a temp directory holding the home directory,
// LOCALAPPDATA, APPDATA, ProgramFiles and a search path with nothing else on it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "internal/base/testutil.h"

namespace quorvex::agents {

class Machine {
 public:
  Machine() {
    env_.Set("HOME", root("home"));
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
    testutil::WriteScript(root("bin"), name, "exit 0\n");
  }
  testutil::ScopedEnv& env() { return env_; }

 private:
  testutil::TempDir dir_;
  testutil::ScopedEnv env_;
};

}  // namespace quorvex::agents
