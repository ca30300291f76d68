// The workflow's operations bound to the real packages: what the program entry runs with.
#pragma once

#include "cmd/quorvex-setup/workflow.h"
#include "internal/agents/close.h"

namespace quorvex::workflow {

// Every field set: pathx::Refresh, the agents catalogue and Close (waiting as closeWait says,
// and logging what it did), mcp::Warm and CheckServer, node::Has20 and Ensure, run::OpenPath,
// and a plain sleep of the calling thread.
Ops RealOps(agents::CloseWait closeWait = agents::CloseWait::kFixed);

}  // namespace quorvex::workflow
