// Test helpers shared by every package's tests: temp dirs, files, environment overrides and
// fake command-line tools. Tests never touch the real home directory or the network.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex::testutil {

// A fresh directory under $TMPDIR (else the system temp folder), removed with everything in it on
// destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path()/rel, creating nothing.
  std::string Join(std::string_view rel) const;

 private:
  std::string path_;
};

// Creates parent directories as needed. Aborts the test (ADD_FAILURE) on I/O errors.
void WriteFile(const std::string& path, std::string_view content, int mode = 0644);
std::string ReadFile(const std::string& path);
void MakeDirs(const std::string& path);
bool Exists(const std::string& path);
// Removes a file if it is there (UTF-8 path on every platform).
void RemoveFile(const std::string& path);

// Sets (or, with nullopt-like `unset`, removes) environment variables through quorvex::env
// and restores their earlier values on destruction.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  void Save(const std::string& name);
  std::vector<Saved> saved_;
};

// Writes an executable /bin/sh script dir/name with the given body (after the #! line).
std::string WriteScript(const std::string& dir, const std::string& name, std::string_view body);

// Shell lines that append one call to `log` the way WriteRecordingTool does.
std::string RecordCall(std::string_view name, const std::string& log);

// A fake tool that appends one line per call to `log`: its name and each argument, separated
// by tabs; then prints `out` to stdout and exits with `code`.
std::string WriteRecordingTool(const std::string& dir, const std::string& name,
                               const std::string& log, std::string_view out = {}, int code = 0);

// Lines of a file (without the line feeds); empty when the file is missing.
std::vector<std::string> ReadLines(const std::string& path);

// Single-quotes a string for /bin/sh.
std::string ShellQuote(std::string_view s);

// A machine of its own for tests that run the real code against fake tools: HOME,
// USERPROFILE, LOCALAPPDATA, APPDATA, ProgramFiles and ProgramFiles(x86) name folders
// env-<variable> in a temp dir (not created), and PATH holds only bin(). Everything is put
// back on destruction. Fixtures derive from it next to ::testing::Test.
class FakeMachine {
 public:
  FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  // The temp dir joined with rel, creating nothing.
  std::string Join(std::string_view rel) const { return tmp_.Join(rel); }
  std::string bin() const { return Join("bin"); }
  // The file the fake tools record their calls in.
  std::string log() const { return Join("log"); }
  std::string home() const { return Join("env-HOME"); }
  // A path under LOCALAPPDATA.
  std::string Local(const std::string& rel) const { return Join("env-LOCALAPPDATA/" + rel); }
  // Creates the folders the six variables name.
  void MakeProfileDirs() const;
  // Shell lines that record a call of `name` in log().
  std::string Record(std::string_view name) const { return RecordCall(name, log()); }
  // A fake tool in bin() that records each call in log() and then runs `body`.
  std::string Tool(const std::string& name, std::string_view body) const;
  // A desktop of its own for scheme handlers: a fake xdg-mime in bin() answers a scheme's
  // handler query with the first line of Join("handlers/<scheme>") (nothing when that file
  // is missing), and desktop entries are found under Join("share") alone (XDG_DATA_HOME;
  // XDG_DATA_DIRS names a missing folder, XDG_CONFIG_HOME is unset).
  void FakeDesktop();
  ScopedEnv& env() { return env_; }

 private:
  TempDir tmp_;
  ScopedEnv env_;
};

}  // namespace quorvex::testutil
