#include "internal/claude/claude.h"

#include <errno.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <random>
#include <string_view>

#include "internal/agents/settings.h"
#include "internal/base/tempfiles.h"
#include "internal/claude/claude_internal.h"
#include "internal/claude/dirs.h"
#include "internal/config/config.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"

namespace quorvex::claude {
namespace {

constexpr const char* kMarketplace = "quorvex/quorvex-agent-kit";
constexpr const char* kPlugin = "quorvex-mcp@quorvex";
constexpr const char* kCLIPackage = "@anthropic-ai/claude-code";
constexpr const char* kGitWingetID = "Git.Git";
// A few collisions in a row mean something else is wrong; give up rather than spin.
constexpr int kProbeAttempts = 100;

bool textHasAny(const Error& err, std::initializer_list<std::string_view> markers) {
  if (err.ok()) return false;
  std::string text = err.text();
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view m : markers) {
    if (text.find(m) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> userPrefixArgs(const std::string& prefix) {
  return {"install", "-g", "--prefix", prefix, kCLIPackage};
}

std::string probeName() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return ".qx-w-" + std::to_string(rng() % 10'000'000'000ULL);
}

}  // namespace

bool permissionDenied(const Error& err) {
  return textHasAny(err, {"eacces", "eperm", "permission denied", "access is denied"});
}

bool unknownOption(const Error& err) {
  return textHasAny(err, {"unknown option", "unknown flag"});
}

bool hasPrefixFlag(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--prefix") != args.end();
}

bool dirWritable(const std::string& dir) {
  if (dir.empty()) return false;
  if (makeDirs(dir)) return false;
  for (int i = 0; i < kProbeAttempts; ++i) {
    std::string probe = pathx::Join({dir, probeName()});
    // Entered while it exists, so that the window's exit in between removes it as well.
    tempfiles::Entry entry;
    if (entry.Begin(probe)) return false;  // the program is ending
    Error err = createNew(probe);
    entry.Created();
    if (err.ok()) {
      removeFile(probe);
      return true;
    }
    if (!err.Is(EEXIST)) return false;
  }
  return false;
}

Result<std::string> userNPMPrefix() {
  std::string home = config::HomeDir();
  if (home.empty()) return {"", Error("$HOME is not defined")};
  std::string prefix = pathx::Join({home, ".local"});
  if (Error err = makeDirs(pathx::Join({prefix, "bin"}))) {
    return {"", Error::Wrap("cannot create " + prefix, err)};
  }
  return {prefix, Error()};
}

bool globalPrefixWritable(const std::string& npm) {
  Result<std::string> root = run::Output(npm, {"root", "-g"});
  if (root.err || root.value.empty()) return false;
  return dirWritable(root.value);
}

Error installClaudeCLI(const std::string& npm) {
  std::vector<std::string> args = {"install", "-g", kCLIPackage};
  if (!globalPrefixWritable(npm)) {
    Result<std::string> prefix = userNPMPrefix();
    if (prefix.err) return prefix.err;
    args = userPrefixArgs(prefix.value);
  }
  Error err = run::Run(npm, args);
  if (err && permissionDenied(err) && !hasPrefixFlag(args)) {
    Result<std::string> prefix = userNPMPrefix();
    if (prefix.err.ok()) return run::Run(npm, userPrefixArgs(prefix.value));
  }
  return err;
}

Error installGit() {
  Result<std::string> winget = pathx::LookPath("winget");
  if (winget.err) return Error("install Git from " + std::string(settings::kGitWindowsDownload));
  return run::Run(winget.value, {"install", "-e", "--id", kGitWingetID,
                                 "--accept-package-agreements", "--accept-source-agreements"});
}

Error Install(const std::function<void(const std::string&)>& progress) {
  pathx::Refresh();
  if (pathx::LookPath("git").err) {
    progress("Installing Git…");
    if (Error err = installGit()) return err;
    pathx::Refresh();
    if (pathx::LookPath("git").err) {
      return Error("git is not on PATH. Install Git from " + std::string(settings::kGitHome) +
                   " and run the installer again");
    }
  }
  if (pathx::LookPath("claude").err) {
    progress("Installing Claude Code CLI…");
    Result<std::string> npm = pathx::LookPath("npm");
    if (npm.err) return Error("npm not found; Node.js 20+ is required");
    if (Error err = installClaudeCLI(npm.value)) return err;
    pathx::Refresh();
    if (pathx::LookPath("claude").err) {
      return Error("claude CLI is not on PATH yet. Close this installer and run it again");
    }
  }

  progress("Adding the Quorvex marketplace…");
  Result<std::string> claude = pathx::LookPath("claude");
  if (claude.err) return claude.err;
  Error err = run::Run(claude.value, {"plugin", "marketplace", "add", kMarketplace});
  if (err && !run::AlreadyPresent(err)) return err;

  progress("Installing the Quorvex plugin…");
  err = run::Run(claude.value, {"plugin", "install", kPlugin, "--scope", "user"});
  if (err.ok()) return Error();
  // Older CLIs know no --scope and install for the user anyway.
  if (unknownOption(err)) return run::Run(claude.value, {"plugin", "install", kPlugin});
  return err;
}

}  // namespace quorvex::claude
