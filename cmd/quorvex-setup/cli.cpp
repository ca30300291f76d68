#include "cmd/quorvex-setup/cli.h"

#include <string_view>

#include "internal/agents/agents.h"
#include "internal/ui/license.h"

namespace quorvex::workflow {
namespace {

// The names an administrator types, and the application each means: every ID, and
// "chatgpt" for Codex, as the window names it.
struct AppName {
  std::string name, id;
};
std::vector<AppName> appNames() {
  std::vector<AppName> out;
  for (const std::string& id : agents::IDs()) {
    if (id == "codex") out.push_back({"chatgpt", id});
    out.push_back({id, id});
  }
  return out;
}

// The names as --help and the errors list them ("codex" is "chatgpt" there).
std::string appList() {
  std::string out;
  for (const std::string& id : agents::IDs()) {
    out += (out.empty() ? "" : ", ") + (id == "codex" ? std::string("chatgpt") : id);
  }
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Splits LIST at commas into IDs; an error names the first unknown or empty name.
std::string parseApps(std::string_view list, std::vector<std::string>& ids) {
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string name = lower(list.substr(start, comma - start));
    const std::vector<AppName> names = appNames();
    const AppName* found = nullptr;
    for (const AppName& a : names) {
      if (a.name == name) found = &a;
    }
    if (!found) return "unknown app in --apps: \"" + name + "\" (choose from " + appList() + ")";
    bool seen = false;
    for (const std::string& id : ids) seen = seen || id == found->id;
    if (!seen) ids.emplace_back(found->id);
    if (comma == std::string_view::npos) return "";
    start = comma + 1;
  }
}

// The text cut at blanks into lines of at most `width` bytes, each after `indent`.
std::string wrapped(const std::string& text, const std::string& indent, size_t width) {
  std::string out, line;
  size_t start = 0;
  while (start <= text.size()) {
    size_t blank = text.find(' ', start);
    if (blank == std::string::npos) blank = text.size();
    const std::string word = text.substr(start, blank - start);
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = blank + 1;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, bool windowsForms) {
  CommandLine cl;
  bool help = false, version = false, license = false, quiet = false, appsGiven = false;
  bool status = false, remove = false, logGiven = false;
  std::string error;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string low = lower(a);
    // "--name=value" or "--name value".
    auto value = [&](std::string_view name, std::string& out) {
      const std::string eq = std::string(name) + "=";
      if (a.starts_with(eq)) {
        out = a.substr(eq.size());
        return true;
      }
      if (a != name) return false;
      if (i + 1 < args.size()) {
        out = args[++i];
      } else if (error.empty()) {
        error = std::string(name) + " needs a value";
      }
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h" || (windowsForms && a == "/?")) {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--license") {
      license = true;
    } else if (a == "--quiet" || (windowsForms && (low == "/quiet" || low == "/s"))) {
      quiet = true;
    } else if (a == "--status") {
      status = true;
    } else if (a == "--remove") {
      remove = true;
    } else if (a == "--accept-license") {
      cl.acceptLicense = true;
    } else if (value("--apps", v)) {
      appsGiven = true;
      if (std::string e = parseApps(v, cl.apps); !e.empty() && error.empty()) error = e;
    } else if (value("--log", v)) {
      if (v.empty() && error.empty()) error = "--log needs a file";
      cl.logFile = v;
      logGiven = true;
    } else if (error.empty()) {
      error = "unknown option: " + a;
    }
  }
  if (help) {
    cl.mode = CommandLine::kHelp;
  } else if (version) {
    cl.mode = CommandLine::kVersion;
  } else if (license) {
    cl.mode = CommandLine::kLicense;
  } else if (status || remove) {
    cl.mode = status ? CommandLine::kStatus : CommandLine::kRemove;
    if (error.empty() && status && remove) error = "--status and --remove go alone";
    if (error.empty() && status && (appsGiven || logGiven || cl.acceptLicense)) {
      error = std::string(appsGiven  ? "--apps"
                          : logGiven ? "--log"
                                     : "--accept-license") +
              " does not go with --status";
    }
    cl.error = error;
  } else {
    cl.mode = quiet ? CommandLine::kQuiet : CommandLine::kWindow;
    if (error.empty() && !quiet && (appsGiven || cl.acceptLicense)) {
      error =
          appsGiven ? "--apps goes with --quiet or --remove" : "--accept-license goes with --quiet";
    }
    cl.error = error;
  }
  return cl;
}

std::string HelpText(bool windowsForms, const std::string& logDir) {
  const std::string orWin = windowsForms ? " (also /quiet or /S)" : "";
  return "Quorvex Setup " QX_VERSION
         ": connects the AI agent apps on this computer to the Quorvex local MCP server.\n"
         "\n"
         "Usage: quorvex-setup [--log=FILE]\n"
         "       quorvex-setup --quiet --accept-license [--apps=LIST] [--log=FILE]\n"
         "       quorvex-setup --status\n"
         "       quorvex-setup --remove [--apps=LIST] [--log=FILE]\n"
         "       quorvex-setup --license | --version | --help\n"
         "\n"
         "Without options the wizard opens its window.\n"
         "\n"
         "  --quiet           no window: install Node.js when missing and add the MCP server\n"
         "                    to the apps, as Install MCP does, then exit" +
         orWin +
         "\n"
         "  --status          no window: print for every app whether it is connected, needs\n"
         "                    repair (installing again repairs it), is not connected or is not\n"
         "                    installed, with the files and tools read; changes nothing and\n"
         "                    keeps no log; exit status 0\n"
         "  --remove          no window: take Quorvex out of the apps (our entry in each file,\n"
         "                    the Claude Code and Codex plug-in and marketplace), each file\n"
         "                    backed up first; Node.js, Git, the apps' tools and the npm cache\n"
         "                    stay\n"
         "  --apps=LIST       the apps to configure or remove, separated by commas (default:\n"
         "                    every app found on this computer; with --remove every app that\n"
         "                    has Quorvex):\n" +
         wrapped(appList(), "                    ", 82) +
         "  --accept-license  accept the licence agreement (required with --quiet)\n"
         "  --license         print the licence agreement and its version\n"
         "  --log=FILE        append this run's log to FILE (default: a new file per run in\n"
         "                    " +
         logDir +
         ", the last ten kept; the\n"
         "                    files changed by a run are backed up under backups/ there)\n"
         "  --version         print the version\n"
         "  --help            print this help" +
         (windowsForms ? " (also /?)" : "") +
         "\n"
         "\n"
         "Exit status of --quiet:\n"
         "  0  every chosen app configured\n"
         "  1  some app failed, or one named in --apps is not installed (each is named)\n"
         "  2  usage error, or the licence not accepted\n"
         "  3  Node.js 20+ missing and not installed\n"
         "  4  no app to configure\n"
         "  5  another run of Quorvex Setup is in progress\n"
         "\n"
         "Exit status of --remove:\n"
         "  0  Quorvex removed from every chosen app, or nothing to remove\n"
         "  1  some app could not be changed (each is named)\n"
         "  2  usage error\n"
         "  5  another run of Quorvex Setup is in progress\n";
}

std::string VersionText() {
  return "Quorvex Setup " QX_VERSION "\n";
}

std::string LicenseText() {
  std::string out = "Quorvex Setup licence agreement, version " + std::string(ui::kLicenseVersion) +
                    ", " + std::string(ui::kLicenseDate) + "\n";
  for (const ui::licenseSection& s : ui::licenseSections()) {
    out += "\n" + s.Title + "\n\n" + s.Body + "\n";
  }
  return out;
}

}  // namespace quorvex::workflow
