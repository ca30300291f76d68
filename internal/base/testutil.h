// Test helpers shared by every package's tests: temp dirs, files, environment overrides and
// fake command-line tools. Tests never touch the real home directory or the network.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex::testutil {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it on destruction.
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

// A fake tool that appends one line per call to `log`: its name and each argument, separated
// by tabs; then prints `out` to stdout and exits with `code`.
std::string WriteRecordingTool(const std::string& dir, const std::string& name,
                               const std::string& log, std::string_view out = {}, int code = 0);

// Lines of a file (without the line feeds); empty when the file is missing.
std::vector<std::string> ReadLines(const std::string& path);

// Single-quotes a string for /bin/sh.
std::string ShellQuote(std::string_view s);

}  // namespace quorvex::testutil
