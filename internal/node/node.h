// Node.js provisioning: is a Node.js 20 or later reachable, and installing the LTS release
// through winget when it is not.
//
// Every program is looked up on the search path and run hidden with no time-out. Runs on the
// caller's thread; the only shared state is the process environment (PATH, see pathx).
#pragma once

#include <functional>
#include <string>

#include "internal/base/error.h"

namespace quorvex::node {

struct Probe {
  bool ok = false;   // Node.js 20 or later answered
  std::string text;  // what `node -v` printed, trimmed; "" when it did not run
};

// Asks `node -v` on the search path. False when node is missing, fails, prints no digits or
// reports a major version below 20. The whole leading number counts ("v100.1.0" is >= 20).
Probe Has20();

// Makes sure Node.js 20+ is reachable: refreshes PATH, and when Has20 is false reports
// "Installing Node.js 20+…", installs through winget and checks again. `progress` must be set.
Error Ensure(const std::function<void(const std::string&)>& progress);

// Runs the winget install of the Node.js LTS package; exposed for tests.
Error install();

}  // namespace quorvex::node
