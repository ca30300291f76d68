// quorvex-mcpcfg: writes the wizard's MCP server entry into one configuration file, exactly
// as the wizard does. For checking the file rules by hand and from scripts.
//
//   quorvex-mcpcfg cursor FILE
//   quorvex-mcpcfg vscode FILE
//   quorvex-mcpcfg claude-desktop FILE NPX_PATH
//
// Exit status 0 on success; 1 with the error on one line on stderr; 2 on wrong arguments.
// Stopped by Ctrl-C, SIGTERM or SIGHUP (on Windows: a console control event), it removes its
// temporary file first and then ends as that request would have; the file keeps its old or
// its new content.
#include "tools/mcpcfg/mcpcfg.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "internal/base/tempfiles.h"
#include "internal/mcp/mcp.h"

namespace {

int usage() {
  std::fputs(
      "usage: quorvex-mcpcfg cursor FILE\n"
      "       quorvex-mcpcfg vscode FILE\n"
      "       quorvex-mcpcfg claude-desktop FILE NPX_PATH\n",
      stderr);
  return 2;
}

// Error texts may carry line breaks (from the paths they name); the caller gets one line.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

int mcpcfgMain(const std::vector<std::string>& args) {
  size_t argc = args.size();
  if (argc < 3) return usage();
  std::string_view what = args[1];
  const std::string& file = args[2];
  quorvex::Error err = quorvex::tempfiles::InstallRemovalOnSignals();
  if (err) {
    std::fprintf(stderr, "%s\n", oneLine(err.text()).c_str());
    return 1;
  }
  if (what == "cursor" && argc == 3) {
    err = quorvex::mcp::UpsertCursor(file);
  } else if (what == "vscode" && argc == 3) {
    err = quorvex::mcp::UpsertVSCode(file);
  } else if (what == "claude-desktop" && argc == 4) {
    err = quorvex::mcp::UpsertClaudeDesktop(file, args[3]);
  } else {
    return usage();
  }
  if (err) {
    std::fprintf(stderr, "%s\n", oneLine(err.text()).c_str());
    return 1;
  }
  return 0;
}
