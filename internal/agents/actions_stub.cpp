// Install and Open of the catalogue entries where this build has none: each reports that
// the action is not available.
#include "internal/agents/actions.h"

namespace quorvex::agents {

namespace {

Error unavailable(const char* what) {
  return Error(std::string(what) + " is not available in this build");
}

}  // namespace

Error installCursor(const Progress&) {
  return unavailable("Cursor setup");
}
Error installVSCode(const Progress&) {
  return unavailable("VS Code setup");
}
Error installClaude(const Progress&) {
  return unavailable("Claude setup");
}
Error installCodex(const Progress&) {
  return unavailable("ChatGPT setup");
}
Error openCursor() {
  return unavailable("Opening Cursor");
}
Error openVSCode() {
  return unavailable("Opening VS Code");
}
Error openClaude() {
  return unavailable("Opening Claude");
}
Error openCodex() {
  return unavailable("Opening ChatGPT");
}

}  // namespace quorvex::agents
