#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {

Error startDetached(std::string_view program, std::vector<std::string> args) {
  Cmd cmd = prepare(program, std::move(args));
  cmd.flags = kDetachedProcess | kCreateNewProcessGroup | kCreateBreakawayFromJob;
  cmd.hide_window = false;
  return startReleased(cmd);
}

Error StartVisible(std::string_view program, std::vector<std::string> args) {
  return startDetached(program, std::move(args));
}

}  // namespace quorvex::run
