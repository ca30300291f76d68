#include "internal/agents/apps.h"

namespace quorvex::agents {

bool onWindows() {
  return true;
}

}  // namespace quorvex::agents
