#include "internal/agents/state.h"

#include <algorithm>

#include "internal/agents/actions.h"
#include "internal/agents/desktop_entry.h"
#include "internal/agents/paths.h"
#include "internal/agents/plugins.h"
#include "internal/claude/claude.h"
#include "internal/mcp/entry.h"
#include "internal/mcp/mcp.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {
namespace {

// The state of several parts: any part to repair makes the whole so, else any connected one.
void add(AppState& st, Link part) {
  if (part == Link::kRepair || st.link == Link::kRepair) {
    st.link = Link::kRepair;
  } else if (part == Link::kConnected) {
    st.link = Link::kConnected;
  }
}

void addError(AppState& st, const Error& err) {
  if (!err) return;
  st.err = st.err ? Error(st.err.text() + "\n" + err.text()) : err;
}

Link linkOf(mcp::EntryState e) {
  switch (e) {
    case mcp::EntryState::kCurrent:
      return Link::kConnected;
    case mcp::EntryState::kStale:
      return Link::kRepair;
    default:
      return Link::kNotConnected;
  }
}

void addFile(AppState& st, const std::string& path, const Result<mcp::EntryState>& r) {
  st.read.push_back(path);
  addError(st, r.err);
  if (!r.err) add(st, linkOf(r.value));
}

Error removeFile(const std::string& path, const Progress& progress) {
  progress("Removing Quorvex from " + path + "…");
  return mcp::RemoveEntry(path).err;
}

// The Claude Desktop entry we would write now; without npx none would be written, so any
// entry of ours is one to repair.
ServerCommand desktopEntry() {
  Result<std::string> npx = pathx::LookPath("npx");
  if (npx.err) return {};
  return claudeDesktopEntry(npx.value);
}

std::string codexTool() {
  if (Result<std::string> found = pathx::LookPath("codex"); found.err.ok()) return found.value;
  return codexFallback();
}

void addPlugin(AppState& st, PluginTool tool, const std::string& path) {
  if (path.empty()) return;
  st.read.push_back(path + " plugin list --json");
  Result<PluginState> r = readPluginState(tool, path);
  addError(st, r.err);
  if (!r.err) add(st, r.value.link());
}

Error removeWith(PluginTool tool, const std::string& path, const Progress& progress) {
  if (path.empty()) return Error();
  Result<PluginState> r = readPluginState(tool, path);
  if (r.err) return r.err;
  return removePlugin(tool, path, r.value, progress);
}

}  // namespace

AppState cursorStatus() {
  AppState st;
  const std::string path = mcp::CursorPath();
  addFile(st, path, mcp::CursorState(path));
  return st;
}

AppState vscodeStatus() {
  AppState st;
  const std::string path = mcp::VSCodePath();
  addFile(st, path, mcp::VSCodeState(path));
  return st;
}

AppState claudeStatus() {
  AppState st;
  const ServerCommand entry = desktopEntry();
  for (const std::string& path : claudeDesktopConfigs()) {
    addFile(st, path, mcp::ClaudeDesktopState(path, entry.command, entry.args));
  }
  Result<std::string> cli = claude::FindCLI();
  if (!cli.err) addPlugin(st, PluginTool::kClaude, cli.value);
  return st;
}

AppState codexStatus() {
  AppState st;
  addPlugin(st, PluginTool::kCodex, codexTool());
  return st;
}

Error removeCursor(const Progress& progress) {
  return removeFile(mcp::CursorPath(), progress);
}

Error removeVSCode(const Progress& progress) {
  return removeFile(mcp::VSCodePath(), progress);
}

Error removeClaude(const Progress& progress) {
  Error first;
  for (const std::string& path : claudeDesktopConfigs()) {
    Error err = removeFile(path, progress);
    if (err && !first) first = err;
  }
  pathx::Refresh();
  if (Result<std::string> cli = claude::FindCLI(); !cli.err) {
    Error err = removeWith(PluginTool::kClaude, cli.value, progress);
    if (err && !first) first = err;
  }
  return first;
}

Error removeCodex(const Progress& progress) {
  pathx::Refresh();
  return removeWith(PluginTool::kCodex, codexTool(), progress);
}

}  // namespace quorvex::agents
