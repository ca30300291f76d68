#include "internal/agents/apps.h"

#include <algorithm>

#include "internal/agents/actions.h"
#include "internal/agents/desktop_entry.h"
#include "internal/agents/paths.h"
#include "internal/agents/protocol.h"
#include "internal/agents/state.h"
#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/mcp/edit.h"
#include "internal/mcp/mcp.h"
#include "internal/pathx/pathx.h"
#include "internal/runlog/runlog.h"

namespace quorvex::agents {
namespace {

using json = nlohmann::json;

// The first file is the app's own: its failure is the install's. The others are older homes
// of the same settings, written for older versions of the app: a failure there is reported.
Error install(const FileApp& app, const Progress& progress) {
  const std::vector<std::string> files = app.files();
  if (files.empty()) return Error("no configuration file of " + app.name + " was found");
  auto [entry, err] = entryNow(app);
  if (err) return err;
  const std::vector<std::string> path = memberPath(app);
  for (size_t i = 0; i < files.size(); ++i) {
    progress("Writing " + app.name + " MCP config\u2026");
    Result<bool> wrote = mcp::SetInFile(files[i], path, entry, app.format == Format::kJSON);
    runlog::Line(app.name + ": " + files[i] + ": " +
                 (wrote.err     ? wrote.err.text()
                  : wrote.value ? "written"
                                : "already up to date"));
    if (!wrote.err) continue;
    if (i == 0) return wrote.err;
    progress(app.name + ": " + wrote.err.text());
  }
  return Error();
}

}  // namespace

Result<std::pair<std::string, std::vector<std::string>>> startCommand(StartForm form) {
  if (!onWindows() || form == StartForm::kBareNpx) return {{"npx", mcp::ServerArgs()}, {}};
  Result<std::string> npx = pathx::LookPath("npx");
  if (npx.err) return {{}, Error("npx is not on PATH: " + npx.err.text())};
  ServerCommand c = claudeDesktopEntry(npx.value);
  return {{c.command, c.args}, {}};
}

Result<json> entryNow(const FileApp& app) {
  auto [start, err] = startCommand(app.windows);
  if (err) return {json(), err};
  return {app.entry(start.first, start.second), {}};
}

std::vector<std::string> memberPath(const FileApp& app) {
  std::vector<std::string> path = app.servers;
  path.emplace_back("quorvex");
  return path;
}

std::string xdgConfig() {
  std::string x = env::Get("XDG_CONFIG_HOME");
  return x.empty() ? config::Home({".config"}) : x;
}

std::string globalStorage(const Host& host, std::string_view extension) {
  return pathx::Join({config::RoamingDir(), host.data, "User", "globalStorage", extension});
}

namespace {

// Where the host has the extension: its global storage folder, else its newest installed
// copy ("<id>-<version>" in the host's extensions folder). "" for neither.
std::string extensionIn(const Host& host, std::string_view extension) {
  if (std::string g = globalStorage(host, extension); exists(g)) return g;
  return newestMatch(
      pathx::Join({config::Home({host.home, "extensions"}), std::string(extension) + "-*"}));
}

}  // namespace

std::vector<Host> hostsWith(std::string_view extension) {
  std::vector<Host> out;
  for (const Host& h : vscodeHosts()) {
    if (!extensionIn(h, extension).empty()) out.push_back(h);
  }
  return out;
}

std::string whereFound(const FileApp& app) {
  for (const std::string& f : app.folders()) {
    if (exists(f)) return f;
  }
  for (const std::string& p : app.programs) {
    if (Result<std::string> found = pathx::LookPath(p); found.err.ok()) return found.value;
  }
  if (!app.extension.empty()) {
    for (const Host& h : vscodeHosts()) {
      if (std::string e = extensionIn(h, app.extension); !e.empty()) return e;
    }
  }
  if (app.program) {
    if (std::string gui = firstGUI(app.program()); !gui.empty()) return gui;
  }
  return "";
}

Spec fileAppSpec(const FileApp& app) {
  Spec s;
  s.ID = app.id;
  s.Name = app.name;
  s.DownloadURL = app.download;
  s.WinExe = app.winExe;
  s.LinuxProc = app.linuxProc;
  s.ListedWhenMissing = false;
  s.Blurb = app.blurb;
  s.Command = app.command;
  if (!app.command.empty()) s.Prompt = firstRunPrompt();
  s.Where = [&app] { return whereFound(app); };
  s.Detect = [&app] { return !whereFound(app).empty(); };
  s.Install = [&app](const Progress& progress) {
    pathx::Refresh();
    return install(app, progress);
  };
  if (app.program && !firstGUI(app.program()).empty()) {
    s.Open = [&app] { return openFirstGUI(app.program(), app.name); };
  }
  FileConfig f;
  f.Files = app.files;
  f.Servers = app.servers;
  f.Entry = [&app] { return entryNow(app); };
  f.Strict = app.format == Format::kJSON;
  f.OwnFile = app.format == Format::kOwnFile;
  s.File = std::move(f);
  s.Status = [&app] { return fileAppStatus(app); };
  s.Remove = [&app](const Progress& progress) {
    pathx::Refresh();
    return removeFileApp(app, progress);
  };
  return s;
}

}  // namespace quorvex::agents
