// The apps configured through a file of their own: one record per app, and what turns a
// record into a catalogue entry (agents.h Spec with its FileConfig).
//
// A record only says things (where the app lives, where its file is, what the entry holds);
// the same code detects, writes and opens every one of them. Functions in a record resolve
// the environment when called. Safe from any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/agents/agents.h"

namespace quorvex::agents {

// How the app reads its file.
enum class Format {
  kJSON,     // strict JSON: a file holding comments is refused rather than edited
  kJSONC,    // comments and trailing commas allowed, and kept
  kOwnFile,  // a file of our own in a folder the app reads whole
};

// How the entry starts npx on Windows (elsewhere npx is always named bare).
enum class StartForm {
  kBareNpx,  // "npx": the app resolves npx.cmd itself (Node's MCP SDK, through cross-spawn)
  kCmdC,     // "cmd" "/c" <absolute npx.cmd>: the app starts programs without a shell
};

struct FileApp {
  std::string id{};
  std::string name{};
  std::string download{};
  // Detection: the first of these that exists says where the app is.
  std::function<std::vector<std::string>()> folders{};  // folders or files
  std::vector<std::string> programs{};                  // names looked up on the search path
  std::string extension{};  // VS Code-family extension ID ("" for none), lower case
  // The files written, first the app's own (FileConfig::Files).
  std::function<std::vector<std::string>()> files{};
  Format format = Format::kJSON;
  std::vector<std::string> servers{};  // key path of the servers object
  // The entry's members for a start command and its arguments.
  std::function<nlohmann::json(const std::string& command, const std::vector<std::string>& args)>
      entry{};
  StartForm windows = StartForm::kBareNpx;
  // Asked to quit before the write (the app rewrites its file while it runs): its process
  // names; empty: left running.
  std::string winExe{};
  std::string linuxProc{};
  // The desktop program that Open starts (candidates, in order); empty: no Open.
  std::function<std::vector<std::string>()> program{};
  // A command-line app's command ("" for the others).
  std::string command{};
  // The selection row's line.
  std::string blurb{};
};

// The table, in catalogue order.
const std::vector<FileApp>& fileApps();

// The catalogue entry of a record.
Spec fileAppSpec(const FileApp& app);

// The start command for the platform and form: {"npx", ServerArgs} or, for kCmdC on
// Windows, the Claude Desktop form around npx's absolute path (an error without npx).
Result<std::pair<std::string, std::vector<std::string>>> startCommand(StartForm form);

// The entry an install would write now for a record (an error without a start command),
// and the key path of that entry in its files.
Result<nlohmann::json> entryNow(const FileApp& app);
std::vector<std::string> memberPath(const FileApp& app);

// Where a record's detection finds the app ("" for nowhere): a folder or file, a program's
// path, or a VS Code-family host's extension folder.
std::string whereFound(const FileApp& app);

// The VS Code-family hosts: the name of the user-data folder in the roaming directory
// ("Code") and of the folder in the home directory that holds its extensions (".vscode").
struct Host {
  std::string data, home;
};
const std::vector<Host>& vscodeHosts();
// The hosts where the extension is found: its global storage folder exists, or an
// installed copy under the host's extensions folder.
std::vector<Host> hostsWith(std::string_view extension);
// The extension's global storage folder in a host.
std::string globalStorage(const Host& host, std::string_view extension);

// Whether this is the Windows build.
bool onWindows();
// $XDG_CONFIG_HOME when set, else the home directory's ".config".
std::string xdgConfig();

}  // namespace quorvex::agents
