#include "internal/mcp/warm.h"

#include <atomic>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "internal/base/thread.h"
#include "internal/mcp/mcp.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"
#include "internal/runlog/runlog.h"

namespace quorvex::mcp {
namespace {

std::atomic<std::chrono::milliseconds::rep> deadlineMs{180'000};
std::atomic<std::chrono::milliseconds::rep> graceMs{5'000};

Error prefetchError(const Error& cause) {
  return Error::WithCause("npx prefetch " + std::string(kPackage) + ": " + cause.text(), cause);
}

}  // namespace

std::vector<std::string> WarmArgs() {
  return {"-y", "--package=" + std::string(kPackage), "--", "node", "-e", "process.exit(0)"};
}

void SetWarmTimeoutsForTest(std::chrono::milliseconds deadline, std::chrono::milliseconds grace) {
  deadlineMs = deadline.count();
  graceMs = grace.count();
}

namespace {

// The prefetch itself: runs npx under the deadline.
Error prefetch(const std::string& npx) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs.load());
  // Shared with the waiter, which may outlive this call when the child ignores the kill.
  auto cmd = std::make_shared<run::Cmd>(run::Command(npx, WarmArgs()));
  cmd->out = run::Sink::kNull;
  cmd->err = run::Sink::kNull;
  run::InNewGroup(*cmd);
  if (Error err = cmd->Start()) return prefetchError(err);

  // The promise is the one-value hand-over: setting it never blocks, so the waiter always
  // finishes once the child is gone, whether or not anybody still reads the result.
  std::promise<Error> exited;
  std::future<Error> result = exited.get_future();
  try {
    // std::function needs a copyable callable: the promise is shared with it.
    auto slot = std::make_shared<std::promise<Error>>(std::move(exited));
    StartDetached([cmd, slot] { slot->set_value(cmd->Wait()); });
  } catch (const std::system_error& e) {
    run::KillTree(*cmd);
    cmd->Wait();
    return prefetchError(Error(e.what()));
  }

  if (result.wait_until(deadline) == std::future_status::ready) {
    Error err = result.get();
    if (err) return prefetchError(err);
    return Error();
  }
  run::KillTree(*cmd);
  result.wait_for(std::chrono::milliseconds(graceMs.load()));
  return Error("timed out waiting for npx to fetch " + std::string(kPackage));
}

}  // namespace

Error Warm(const std::function<void(const std::string&)>& progress) {
  if (progress) progress("Downloading MCP package…");
  pathx::Refresh();
  Result<std::string> npx = pathx::LookPath("npx");
  if (npx.err) return Error("npx is not on PATH");
  if (pathx::LookPath("node").err) return Error("node is not on PATH");
  const auto start = std::chrono::steady_clock::now();
  Error err = prefetch(npx.value);
  runlog::Command(npx.value, WarmArgs(), err, std::chrono::steady_clock::now() - start);
  return err;
}

}  // namespace quorvex::mcp
