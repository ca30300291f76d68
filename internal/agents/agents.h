// The catalogue of supported agent applications and its look-ups.
//
// A Spec is one application: what the interface shows and links to, the names used to find
// its running processes, and what the wizard can do with it (Detect, Install, Open; Install
// and Open may be empty). The catalogue is rebuilt at every call, so each answer follows the
// machine at that moment. Nothing here holds state; every function is safe from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::agents {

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
  std::string ID;           // "cursor", "codex", "claude", "vscode"
  std::string Name;         // display name
  std::string DownloadURL;  // the vendor's page the user gets the application from
  std::string WinExe;       // desktop program file name on Windows; empty: nothing to close
  std::string DarwinApp;    // bundle name on macOS
  std::string LinuxProc;    // process name on Linux; empty: nothing to close
  std::function<bool()> Detect;
  std::function<Error(const std::function<void(const std::string&)>& progress)> Install;
  std::function<Error()> Open;
  // What the application holds of Quorvex; reads only. Empty: nothing to say.
  std::function<AppState()> Status;
  // Takes Quorvex out of the application (its entries, its plug-in), each step reported
  // through the progress callback before it runs. Nothing of ours there is no error.
  std::function<Error(const std::function<void(const std::string&)>& progress)> Remove;
};

struct Found {
  Spec spec;
  bool OK = false;  // Detect said the application is installed
};

// The four entries in catalogue order: Cursor, ChatGPT (Codex), Claude, VS Code. Codex has
// an Open only while its desktop app package is installed.
std::vector<Spec> All();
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
