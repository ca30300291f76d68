/*
 * Gives tests throwaway folders, file helpers, environment changes that undo themselves, and shell
 * scripts that log their calls. FakeMachine combines these: its constructor points the profile
 * variables and PATH at paths from Join, and scripts later written to bin() are then found through
 * PATH. Failed writes are reported as gtest failures, while ReadFile and ReadLines return nothing
 * for a file they cannot open.
 */
#include "internal/base/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "internal/base/env.h"

namespace fs = std::filesystem;

namespace quorvex::testutil {
namespace {

// Our strings are UTF-8; a path built from a plain std::string would be read in the ANSI code
// page on Windows, so every path goes through char8_t.
fs::path P(std::string_view utf8) {
  return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string U8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// A backslash on Windows, '/' elsewhere.
constexpr char kSep = static_cast<char>(fs::path::preferred_separator);

}  // namespace

TempDir::TempDir() {
  std::string base = env::Get("TMPDIR");
  std::error_code ec;
  if (base.empty()) base = U8(fs::temp_directory_path(ec));
  if (base.empty()) base = "/tmp";
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "qx-test-";
    for (int k = 0; k < 10; ++k) name += kChars[gen() % (sizeof kChars - 1)];
    std::string candidate = base;
    // Avoids a doubled separator when the base already ends in one, as with a TMPDIR of "/tmp/".
    if (candidate.back() != '/' && candidate.back() != kSep) candidate += kSep;
    candidate += name;
    // False also when the name already exists, so a clash leads to another random name and a
    // folder is never shared.
    if (fs::create_directory(P(candidate), ec)) {
      fs::permissions(P(candidate), fs::perms::owner_all, fs::perm_options::replace, ec);
      path_ = candidate;
      return;
    }
  }
  // path_ stays empty here, which the destructor takes as nothing to remove.
  ADD_FAILURE() << "cannot create a temp dir in " << base;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests make files read-only on purpose; give write bits back so removal works.
  if (path_.empty()) return;
  const fs::path root = P(path_);
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Changing permissions follows links, so a symlink is skipped to leave its target alone. A
    // folder gets its bits back before the iterator descends into it on the next increment.
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

std::string TempDir::Join(std::string_view rel) const {
  std::string out = path_ + kSep + std::string(rel);
  std::replace(out.begin(), out.end(), '/', kSep);
  return out;
}

void MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(P(path), ec);
  if (ec) ADD_FAILURE() << "mkdir -p " << path << ": " << ec.message();
}

void WriteFile(const std::string& path, std::string_view content, int mode) {
  const fs::path p = P(path);
  // Missing parent folders are created first, so callers need no MakeDirs of their own.
  if (p.has_parent_path()) MakeDirs(U8(p.parent_path()));
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffered bytes, so the stream is checked only afterwards; a full disk may
  // not show before that.
  f.close();
  if (!f) ADD_FAILURE() << "write " << path;
  // On Windows only the owner's write bit counts: without it the file is read-only.
  std::error_code ec;
  fs::permissions(p, static_cast<fs::perms>(mode) & fs::perms::mask, fs::perm_options::replace, ec);
  if (ec) ADD_FAILURE() << "chmod " << path << ": " << ec.message();
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(P(path), std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // Looks at the link itself, so a dangling symlink counts as existing.
  return fs::exists(fs::symlink_status(P(path), ec));
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(P(path), ec);
}

ScopedEnv::~ScopedEnv() {
  // Newest first, so a variable changed twice ends at its first saved value: going from a to b to
  // c saves a, then b, and restores b, then a.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->had) {
      env::Set(it->name, it->value);
    } else {
      env::Unset(it->name);
    }
  }
}

void ScopedEnv::Save(const std::string& name) {
  // Keeps whether the variable existed, since an empty value and an unset variable must be
  // restored differently.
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
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and the quote reopened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string WriteScript(const std::string& dir, const std::string& name, std::string_view body) {
  std::string path = dir + kSep + name;
  WriteFile(path, "#!/bin/sh\n" + std::string(body), 0755);
  return path;
}

std::string RecordCall(std::string_view name, const std::string& log) {
  // Appends one line per call, the name and then each argument after a tab. The braces put all the
  // printf calls under a single redirection, and '%s' keeps percent signs and backslashes in
  // arguments as they are.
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
  std::ifstream f(P(path), std::ios::binary);
  // A final newline adds no empty last line, and binary mode keeps any '\r' visible to the test.
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

namespace {
constexpr const char* kProfileVars[] = {"HOME",    "USERPROFILE",  "LOCALAPPDATA",
                                        "APPDATA", "ProgramFiles", "ProgramFiles(x86)"};
}  // namespace

FakeMachine::FakeMachine() {
  // Only the variables are set here, HOME to the path of env-HOME for instance; the folders do not
  // exist until MakeProfileDirs.
  for (const char* v : kProfileVars) env_.Set(v, Join(std::string("env-") + v));
  MakeDirs(bin());
  // Replaces PATH instead of extending it, so a tool installed on the real machine cannot be
  // picked up through it.
  env_.Set("PATH", bin());
}

void FakeMachine::MakeProfileDirs() const {
  for (const char* v : kProfileVars) MakeDirs(Join(std::string("env-") + v));
}

std::string FakeMachine::Tool(const std::string& name, std::string_view body) const {
  // The recording comes before the body, so a call is logged even when the body exits early.
  return WriteScript(bin(), name, Record(name) + std::string(body));
}

void FakeMachine::FakeDesktop() {
  env_.Unset("XDG_CONFIG_HOME");
  env_.Set("XDG_DATA_HOME", Join("share"));
  env_.Set("XDG_DATA_DIRS", Join("no-system-share"));
  // Answers from the file in handlers named after the scheme: a third argument of
  // x-scheme-handler/foo prints the first line of handlers/foo. Without that file it prints
  // nothing and still exits 0. It uses only shell builtins, as PATH holds just bin().
  WriteScript(bin(), "xdg-mime",
              "f=" + ShellQuote(Join("handlers")) +
                  "/\"${3#x-scheme-handler/}\"\n[ -f \"$f\" ] && read -r id < \"$f\" && echo "
                  "\"$id\"\nexit 0\n");
}

}  // namespace quorvex::testutil
