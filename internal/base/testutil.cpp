#include "internal/base/testutil.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/base/env.h"

namespace fs = std::filesystem;

namespace quorvex::testutil {

TempDir::TempDir() {
  std::string base = env::Get("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::string tmpl = base + "/qx-test-XXXXXX";
  char* p = mkdtemp(tmpl.data());
  if (p == nullptr) ADD_FAILURE() << "mkdtemp failed in " << base;
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests make files read-only on purpose; give write bits back so removal works.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::Join(std::string_view rel) const {
  return path_ + "/" + std::string(rel);
}

void MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) ADD_FAILURE() << "mkdir -p " << path << ": " << ec.message();
}

void WriteFile(const std::string& path, std::string_view content, int mode) {
  fs::path p(path);
  if (p.has_parent_path()) MakeDirs(p.parent_path().string());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
  f.close();
  if (!f) ADD_FAILURE() << "write " << path;
  chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

ScopedEnv::~ScopedEnv() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->had) {
      env::Set(it->name, it->value);
    } else {
      env::Unset(it->name);
    }
  }
}

void ScopedEnv::Save(const std::string& name) {
  saved_.push_back({name, env::Has(name), env::Get(name)});
}

void ScopedEnv::Set(const std::string& name, const std::string& value) {
  Save(name);
  env::Set(name, value);
}

void ScopedEnv::Unset(const std::string& name) {
  Save(name);
  env::Unset(name);
}

std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string WriteScript(const std::string& dir, const std::string& name, std::string_view body) {
  std::string path = dir + "/" + name;
  WriteFile(path, "#!/bin/sh\n" + std::string(body), 0755);
  return path;
}

std::string RecordCall(std::string_view name, const std::string& log) {
  return "{ printf '%s' " + ShellQuote(name) +
         "; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; printf '\\n'; } >> " +
         ShellQuote(log) + "\n";
}

std::string WriteRecordingTool(const std::string& dir, const std::string& name,
                               const std::string& log, std::string_view out, int code) {
  std::string body = RecordCall(name, log);
  if (!out.empty()) body += "printf '%s' " + ShellQuote(out) + "\n";
  body += "exit " + std::to_string(code) + "\n";
  return WriteScript(dir, name, body);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream f(path, std::ios::binary);
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

namespace {
constexpr const char* kProfileVars[] = {"HOME",    "USERPROFILE",  "LOCALAPPDATA",
                                        "APPDATA", "ProgramFiles", "ProgramFiles(x86)"};
}  // namespace

FakeMachine::FakeMachine() {
  for (const char* v : kProfileVars) env_.Set(v, Join(std::string("env-") + v));
  MakeDirs(bin());
  env_.Set("PATH", bin());
}

void FakeMachine::MakeProfileDirs() const {
  for (const char* v : kProfileVars) MakeDirs(Join(std::string("env-") + v));
}

std::string FakeMachine::Tool(const std::string& name, std::string_view body) const {
  return WriteScript(bin(), name, Record(name) + std::string(body));
}

void FakeMachine::FakeDesktop() {
  env_.Unset("XDG_CONFIG_HOME");
  env_.Set("XDG_DATA_HOME", Join("share"));
  env_.Set("XDG_DATA_DIRS", Join("no-system-share"));
  WriteScript(bin(), "xdg-mime",
              "f=" + ShellQuote(Join("handlers")) +
                  "/\"${3#x-scheme-handler/}\"\n[ -f \"$f\" ] && read -r id < \"$f\" && echo "
                  "\"$id\"\nexit 0\n");
}

}  // namespace quorvex::testutil
