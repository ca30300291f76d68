// quorvex-mcpcfg: writes the wizard's MCP server entry into one configuration file, exactly
// as the wizard does. For checking the file rules by hand and from scripts.
//
//   quorvex-mcpcfg cursor FILE
//   quorvex-mcpcfg vscode FILE
//   quorvex-mcpcfg claude-desktop FILE NPX_PATH
//   quorvex-mcpcfg APP FILE           (APP: an app configured through a file: windsurf,
//                                      gemini, copilot, cline, roo, zed, opencode, kiro,
//                                      lmstudio, continue, qwen)
//   quorvex-mcpcfg remove APP FILE    (APP: cursor, vscode, claude-desktop or one of those)
//
// For those apps FILE takes the entry the wizard writes now for this platform, at the app's
// servers key path, through the format-preserving editor.
//
// `remove` takes the entry out again and leaves every other byte of the file as it was; a
// file without the entry (or without the file) is left alone and is a success.
//
// Exit status 0 on success; 1 with the error on one line on stderr; 2 on wrong arguments.
// Stopped by Ctrl-C, SIGTERM or SIGHUP (on Windows: a console control event), it removes its
// temporary file first and then ends as that request would have; the file keeps its old or
// its new content.
#include "tools/mcpcfg/mcpcfg.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "internal/agents/agents.h"
#include "internal/base/tempfiles.h"
#include "internal/mcp/edit.h"
#include "internal/mcp/entry.h"
#include "internal/mcp/mcp.h"

namespace {

int usage() {
  std::fputs(
      "usage: quorvex-mcpcfg cursor FILE\n"
      "       quorvex-mcpcfg vscode FILE\n"
      "       quorvex-mcpcfg claude-desktop FILE NPX_PATH\n"
      "       quorvex-mcpcfg APP FILE   (windsurf, gemini, copilot, cline, roo, zed, opencode,\n"
      "                                 kiro, lmstudio, continue, qwen)\n"
      "       quorvex-mcpcfg remove APP FILE\n",
      stderr);
  std::fflush(stderr);
  return 2;
}

// Error texts may carry line breaks (from the paths they name); the caller gets one line.
// The Windows C runtime buffers stderr when it is a file, and a line left for the exit to
// flush was once lost under Wine: it is written out before the status is returned.
int refuse(const quorvex::Error& err) {
  std::string text = err.text();
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  return 1;
}

// The catalogue record of an app configured through a file; empty for any other name.
std::optional<quorvex::agents::FileConfig> fileApp(std::string_view app) {
  std::optional<quorvex::agents::Spec> s = quorvex::agents::ByID(app);
  if (!s || !s->File) return std::nullopt;
  return s->File;
}

std::vector<std::string> entryPath(const quorvex::agents::FileConfig& f) {
  std::vector<std::string> path = f.Servers;
  path.push_back(f.Key);
  return path;
}

quorvex::Error write(const quorvex::agents::FileConfig& f, const std::string& file) {
  auto [entry, err] = f.Entry();
  if (err) return err;
  return quorvex::mcp::SetInFile(file, entryPath(f), entry, f.Strict).err;
}

// Takes the entry out of every servers object the app's file may hold it in.
quorvex::Error remove(std::string_view app, const std::string& file) {
  if (auto f = fileApp(app)) return quorvex::mcp::RemoveFromFile(file, entryPath(*f)).err;
  if (app == "vscode") return quorvex::mcp::RemoveEntry(file).err;
  return quorvex::mcp::RemoveFromFile(file, {"mcpServers", "quorvex"}).err;
}

}  // namespace

int mcpcfgMain(const std::vector<std::string>& args) {
  size_t argc = args.size();
  if (argc < 3) return usage();
  std::string_view what = args[1];
  const std::string& file = args[2];
  quorvex::Error err = quorvex::tempfiles::InstallRemovalOnSignals();
  if (err) return refuse(err);
  if (what == "cursor" && argc == 3) {
    err = quorvex::mcp::UpsertCursor(file);
  } else if (what == "vscode" && argc == 3) {
    err = quorvex::mcp::UpsertVSCode(file);
  } else if (what == "claude-desktop" && argc == 4) {
    err = quorvex::mcp::UpsertClaudeDesktop(file, args[3]);
  } else if (auto f = fileApp(what); f && argc == 3) {
    err = write(*f, file);
  } else if (what == "remove" && argc == 4 &&
             (args[2] == "cursor" || args[2] == "vscode" || args[2] == "claude-desktop" ||
              fileApp(args[2]))) {
    err = remove(args[2], args[3]);
  } else {
    return usage();
  }
  if (err) return refuse(err);
  return 0;
}
