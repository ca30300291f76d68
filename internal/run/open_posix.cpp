// Opening targets on a Linux desktop: xdg-open stands in for the Windows shell.
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {

std::string system32(std::string_view name) {
  return std::string(name);
}

Error startShellLocation(std::string_view target) {
  return Error("open " + std::string(target) + ": shell locations exist only on Windows");
}

Error startURL(std::string_view url) {
  return startDetached(system32("xdg-open"), {std::string(url)});
}

Error shellExecute(std::string_view target) {
  Cmd cmd = prepare(system32("xdg-open"), {std::string(target)});
  Error err = cmd.Start();
  if (err.ok()) err = cmd.Wait();
  return Error::Wrap("open " + std::string(target), err);
}

}  // namespace quorvex::run
