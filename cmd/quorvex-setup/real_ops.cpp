#include "cmd/quorvex-setup/real_ops.h"

#include <thread>

#include "internal/agents/agents.h"
#include "internal/agents/close.h"
#include "internal/mcp/check.h"
#include "internal/mcp/warm.h"
#include "internal/node/node.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"
#include "internal/runlog/runlog.h"

namespace quorvex::workflow {

Ops RealOps(agents::CloseWait closeWait) {
  Ops ops;
  ops.Refresh = [] { pathx::Refresh(); };
  ops.DetectAll = [] { return agents::DetectAll(); };
  ops.Specs = [](const std::vector<std::string>& ids) { return agents::Specs(ids); };
  ops.ByID = [](const std::string& id) { return agents::ByID(id); };
  ops.Close = [closeWait](const std::vector<std::string>& ids) {
    runlog::Line(agents::describe(agents::Close(ids, closeWait)));
  };
  ops.Warm = [](const Progress& progress) { return mcp::Warm(progress); };
  ops.CheckServer = [](const Progress& progress) { return mcp::CheckServer(progress); };
  ops.Has20 = [] { return node::Has20().ok; };
  ops.Ensure = [](const Progress& progress) { return node::Ensure(progress); };
  ops.OpenPath = [](const std::string& target) { return run::OpenPath(target); };
  ops.Sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  return ops;
}

}  // namespace quorvex::workflow
