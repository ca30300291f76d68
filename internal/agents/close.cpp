/*
 * Turns IDs into catalogue entries; the platform's closeGUI does the asking and waiting.
 */
#include "internal/agents/close.h"

#include "internal/agents/agents.h"

namespace quorvex::agents {

void Close(const std::vector<std::string>& ids) {
  closeGUI(Specs(ids));
}

}  // namespace quorvex::agents
