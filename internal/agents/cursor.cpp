/*
 * Writes the MCP entry into Cursor's config file, and opens Cursor by its link when the scheme is
 * usable, otherwise through the candidates of cursorGUI().
 */
#include "internal/agents/actions.h"
#include "internal/agents/paths.h"
#include "internal/agents/protocol.h"
#include "internal/mcp/mcp.h"
#include "internal/run/run.h"

namespace quorvex::agents {

Error installCursor(const Progress& progress) {
  progress("Writing Cursor MCP config…");
  return mcp::UpsertCursor(mcp::CursorPath());
}

Error openCursor() {
  if (useProtocol("cursor") && run::OpenPath(cursorLink()).ok()) return Error();
  return openFirstGUI(cursorGUI(), "Cursor");
}

}  // namespace quorvex::agents
