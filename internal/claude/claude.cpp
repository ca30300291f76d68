#include "internal/claude/claude.h"

#include <errno.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <random>
#include <string_view>

#include "internal/agents/settings.h"
#include "internal/base/env.h"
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

// Only the error text is lowered, so the markers must be written in lower case. A success matches
// nothing.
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
  // One generator per thread, so concurrent probes need no lock.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return ".qx-w-" + std::to_string(rng() % 10'000'000'000ULL);
}

std::string lowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The folder a path's last element sits in, and that element ("" when there is none).
std::pair<std::string, std::string> splitLast(const std::string& path) {
  // On Windows either slash separates; elsewhere a backslash is an ordinary character in a name.
  const size_t sep = path.find_last_of(pathx::kSep == '\\' ? "\\/" : "/");
  if (sep == std::string::npos) return {"", path};
  return {path.substr(0, sep), path.substr(sep + 1)};
}

}  // namespace

bool desktopAlias(const pathx::AliasInfo& alias) {
  if (!alias.alias) return false;
  // An alias without package data counts as the desktop app; with data, the start of the package
  // name decides, whatever its ASCII case.
  return !alias.data || lowerASCII(alias.data->package).starts_with("claude_");
}

bool isDesktopClaude(const std::string& path) {
  const std::string local = env::Get("LOCALAPPDATA");
  const auto [dir, name] = splitLast(path);
  // Where Claude Desktop's installers put its program (the folders detection and opening
  // look in); an unset variable gives a relative folder, which no program found is in.
  for (const std::string& desktop :
       {pathx::Join({local, "Programs", "claude-desktop"}),
        pathx::Join({local, "Programs", "Claude"}), pathx::Join({local, "Programs", "claude"}),
        pathx::Join({env::Get("ProgramFiles"), "Claude"}),
        pathx::Join({local, "AnthropicClaude"})}) {
    if (pathx::SamePath(dir, desktop)) return true;
  }
  const auto [parent, version] = splitLast(dir);
  // Covers versioned folders: for AnthropicClaude\app-1.2\claude.exe, version is "app-1.2" and
  // parent is the AnthropicClaude folder.
  if (lowerASCII(version).starts_with("app-") &&
      pathx::SamePath(parent, pathx::Join({local, "AnthropicClaude"}))) {
    return true;
  }
  return desktopAlias(pathx::ReadAppAlias(path));
}

Result<std::string> findCLI() {
  Result<std::string> onPath = pathx::LookPath("claude", isDesktopClaude);
  if (onPath.err.ok()) return onPath;
  // A per-user npm install, whose folder no search path names on Windows.
  if (std::string home = config::HomeDir(); !home.empty()) {
    const std::string bin = npmBinDir(pathx::Join({home, ".local"}));
    Result<std::string> there = pathx::LookPath(pathx::Join({bin, "claude"}), isDesktopClaude);
    if (there.err.ok()) return there;
  }
  // When both lookups fail, the caller gets the error of the search path lookup, not that of the
  // per-user folder.
  return onPath;
}

bool permissionDenied(const Error& err) {
  return textHasAny(err, {"eacces", "eperm", "permission denied", "access is denied"});
}

bool unknownOption(const Error& err) {
  return textHasAny(err, {"unknown option", "unknown flag"});
}

// Looks for the flag as an argument of its own, the form userPrefixArgs writes.
bool hasPrefixFlag(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--prefix") != args.end();
}

// Finds out by really creating a file with a random name in dir and removing it, so the answer
// comes from the file system itself and not from reading permissions. An empty path, or a folder
// makeDirs fails on, is not writable.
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
    // EEXIST only says that this name is taken, so another is drawn; any other error settles the
    // answer as no.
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
  // If npm cannot name its global folder, it counts as not writable, which sends installClaudeCLI
  // to the per-user prefix.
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
  // The probe tested only the folder that "npm root -g" names, so npm can still be refused
  // elsewhere. One retry goes to the per-user prefix, unless args already used it and the same
  // command would just run again.
  if (err && permissionDenied(err) && !hasPrefixFlag(args)) {
    Result<std::string> prefix = userNPMPrefix();
    // Without a usable per-user prefix, the permission error of the first attempt is what the
    // caller sees.
    if (prefix.err.ok()) return run::Run(npm, userPrefixArgs(prefix.value));
  }
  return err;
}

Error installGit() {
  Result<std::string> winget = pathx::LookPath("winget");
  if (winget.err) return Error("install Git from " + std::string(settings::kGitWindowsDownload));
  // "-e --id" takes only the package with exactly this ID, and the accept flags keep winget from
  // stopping to ask about agreements.
  return run::Run(winget.value, {"install", "-e", "--id", kGitWingetID,
                                 "--accept-package-agreements", "--accept-source-agreements"});
}

Result<std::string> FindCLI() {
  return findCLI();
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
  if (findCLI().err) {
    progress("Installing Claude Code CLI…");
    Result<std::string> npm = pathx::LookPath("npm");
    if (npm.err) return Error("npm not found; Node.js 20+ is required");
    if (Error err = installClaudeCLI(npm.value)) return err;
    pathx::Refresh();
    if (findCLI().err) {
      return Error("claude CLI is not on PATH yet. Close this installer and run it again");
    }
  }

  progress("Adding the Quorvex marketplace…");
  // Looked up again because the CLI may have been installed just above; its path is used for both
  // plugin commands.
  Result<std::string> claude = findCLI();
  if (claude.err) return claude.err;
  Error err = run::Run(claude.value, {"plugin", "marketplace", "add", kMarketplace});
  // A marketplace added by an earlier run is no failure, so Install can be repeated.
  if (err && !run::AlreadyPresent(err)) return err;

  progress("Installing the Quorvex plugin…");
  err = run::Run(claude.value, {"plugin", "install", kPlugin, "--scope", "user"});
  if (err.ok()) return Error();
  // Older CLIs know no --scope and install for the user anyway.
  if (unknownOption(err)) return run::Run(claude.value, {"plugin", "install", kPlugin});
  return err;
}

}  // namespace quorvex::claude
