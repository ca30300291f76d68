// The catalogue of supported agent applications and its look-ups.
//
// A Spec is one application: what the interface shows and links to, the names used to find
// its running processes, and what the wizard can do with it (Detect, Install, Open; Install
// and Open may be empty). The catalogue is rebuilt at every call, so each answer follows the
// machine at that moment. Nothing here holds state; every function is safe from any thread.
//
// The first four entries (Cursor, ChatGPT, Claude, VS Code) are always offered, with a
// download page while missing. The others are configured through one file each (or a few)
// and come from one table of records (apps_table.cpp); an app of the table is offered only
// when it is found. Such an entry carries its FileConfig, which says where and what the
// install writes, so that reading the state back or removing the entry looks at exactly the
// same place.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::agents {

// How an app of the table is configured. Every function resolves the environment (home
// directory, APPDATA, XDG_CONFIG_HOME, the app's own variables) at the moment it is called.
struct FileConfig {
  // The files the install writes, in the order it writes them, whether they exist or not.
  // The first is the app's own file; a failure there fails the install. Later ones are
  // older homes of the same settings (Cline's extension file in each VS Code-family host
  // where the extension is found): failures there are only reported.
  std::function<std::vector<std::string>()> Files;
  // The path of object keys from each file's top level to the servers object.
  std::vector<std::string> Servers;
  // The key of our member inside the servers object.
  std::string Key = "quorvex";
  // The member's value the install would write now. On Windows an app that starts programs
  // without a shell gets "cmd" "/c" with npx's absolute path, which needs npx on PATH: the
  // error says so otherwise.
  std::function<Result<nlohmann::json>()> Entry;
  // The app reads strict JSON only: a file of it holding comments is refused, not edited.
  bool Strict = false;
  // The file is ours alone (Continue reads every file of its mcpServers folder): the install
  // writes the whole file, and a removal deletes it rather than a member.
  bool OwnFile = false;
};

// What an application holds of Quorvex.
enum class Link {
  kNotConnected,  // nothing of ours
  kConnected,     // our entry (or plug-in) as we would set it up now
  kRepair,        // ours, but not as we would set it up now: installing again repairs it
};

struct AppState {
  Link link = Link::kNotConnected;
  std::vector<std::string> read;  // the files and tools the state was read from
  Error err;                      // something could not be read (link then says the rest)
};

struct Spec {
  std::string ID;           // "cursor", "codex", "claude", "vscode", then the table's IDs
  std::string Name;         // display name
  std::string DownloadURL;  // the vendor's page the user gets the application from
  std::string WinExe;       // desktop program file name on Windows; empty: nothing to close
  std::string DarwinApp;    // bundle name on macOS
  std::string LinuxProc;    // process name on Linux; empty: nothing to close
  std::function<bool()> Detect;
  std::function<Error(const std::function<void(const std::string&)>& progress)> Install;
  std::function<Error()> Open;
  // Offered on the selection screen even when missing (the first four); the table's apps
  // are listed only when found.
  bool ListedWhenMissing = true;
  // What the row says will be done ("" for the first four, whose rows show their rating).
  std::string Blurb{};
  // A command-line app's command, to be typed in a terminal, and the first prompt to paste
  // into it ("" for the others).
  std::string Command{};
  std::string Prompt{};
  // Where detection found the app ("" when not found, and for entries that do not say).
  std::function<std::string()> Where{};
  // Set for the apps of the table.
  std::optional<FileConfig> File{};
  // What the application holds of Quorvex; reads only. Empty: nothing to say.
  std::function<AppState()> Status{};
  // Takes Quorvex out of the application (its entries, its plug-in), each step reported
  // through the progress callback before it runs. Nothing of ours there is no error.
  std::function<Error(const std::function<void(const std::string&)>& progress)> Remove{};
};

struct Found {
  Spec spec;
  bool OK = false;  // Detect said the application is installed
};

// Every entry in catalogue order: Cursor, ChatGPT (Codex), Claude, VS Code, then the table's
// apps in table order. Codex has an Open only while its desktop app package is installed; a
// desktop app of the table only while its program is found.
std::vector<Spec> All();
// Every entry's ID in catalogue order, without looking at the machine.
std::vector<std::string> IDs();
// Detect of every entry, in catalogue order, one after the other on the caller's thread;
// an entry without Detect counts as not installed.
std::vector<Found> DetectAll();
// The entry with exactly this ID (letter case counts).
std::optional<Spec> ByID(std::string_view id);
// The entries for the IDs, in the order given; unknown IDs are skipped, repeats repeated.
std::vector<Spec> Specs(const std::vector<std::string>& ids);

// The error of an application that is not there to open: "<name> is not installed".
Error errNotFound(std::string_view name);

}  // namespace quorvex::agents
