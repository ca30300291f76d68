#include "internal/agents/apps.h"

namespace quorvex::agents {

bool onWindows() {
  return false;
}

}  // namespace quorvex::agents
