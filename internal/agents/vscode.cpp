/*
 * Writes the MCP configuration for VS Code, and opens the editor through a deep link carrying the
 * first-run prompt, falling back to the desktop program when the link is unsuitable or fails.
 */
#include "internal/agents/actions.h"
#include "internal/agents/paths.h"
#include "internal/agents/protocol.h"
#include "internal/mcp/mcp.h"
#include "internal/run/run.h"

namespace quorvex::agents {

Error installVSCode(const Progress& progress) {
  progress("Writing VS Code MCP config…");
  return mcp::UpsertVSCode(mcp::VSCodePath());
}

Error openVSCode() {
  if (useProtocol("vscode") && run::OpenPath(vscodeLink()).ok()) return Error();
  return openFirstGUI(vscodeGUI(), "VS Code");
}

}  // namespace quorvex::agents
