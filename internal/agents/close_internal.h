// The platform steps of closeGUI, exposed for tests.
#pragma once

#include <chrono>
#include <string>

namespace quorvex::agents {

// How long closeGUI gives the applications after asking them.
inline constexpr std::chrono::milliseconds kCloseWait{800};

// The full path of the process's program; "" when it cannot be read (such a process is
// never taken for a launcher, so it is asked to quit).
std::string imagePath(int pid);

}  // namespace quorvex::agents
