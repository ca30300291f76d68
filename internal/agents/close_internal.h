// The platform steps of closeGUI, exposed for tests.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "internal/agents/close.h"

namespace quorvex::agents {

// The wait after the walk, shared by both platforms. `asked` windows were asked to close;
// `allGone` tells whether every process asked has ended (polled, for kUntilGone only).
Closed waitAfterAsking(int asked, CloseWait wait, std::chrono::milliseconds limit,
                       const std::function<bool()>& allGone);

// The full path of the process's program; "" when it cannot be read (such a process is
// never taken for a launcher, so it is asked to quit).
std::string imagePath(int pid);

}  // namespace quorvex::agents
