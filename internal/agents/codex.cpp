/*
 * Installs the Quorvex plugin through the Codex command line and opens Codex on the desktop.
 * Installing first needs the path of a CLI, from the search path or else from codexFallback(), and
 * runs two commands with it: the marketplace is added before the plugin that is named from it.
 * Opening tries links first and the packaged app after them.
 */
#include "internal/agents/actions.h"
#include "internal/agents/paths.h"
#include "internal/agents/protocol.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"

namespace quorvex::agents {
namespace {

constexpr const char* kCodexApp = "shell:AppsFolder\\OpenAI.Codex_2p2nqsd0c76g0!App";

}  // namespace

Error installCodex(const Progress& progress) {
  pathx::Refresh();
  std::string codex;
  if (Result<std::string> found = pathx::LookPath("codex"); found.err.ok()) {
    codex = found.value;
  } else {
    codex = codexFallback();
    if (codex.empty()) {
      if (codexAppInstalled()) {
        return Error(
            "the ChatGPT app is installed but its Codex CLI was not found. Open the app once, "
            "then run this installer again");
      }
      return Error("Codex CLI is not installed. Download it first, then run the installer again");
    }
    progress("Using the Codex CLI bundled with the ChatGPT app…");
  }

  progress("Adding the Quorvex marketplace…");
  Error err = run::Run(codex, {"plugin", "marketplace", "add", "quorvex/quorvex-agent-kit"});
  // An error that AlreadyPresent recognises does not stop the install, so a repeated run goes on
  // to the plugin step.
  if (err && !run::AlreadyPresent(err)) return err;

  progress("Installing the Quorvex plugin…");
  err = run::Run(codex, {"plugin", "add", "quorvex-mcp@quorvex"});
  if (err && !run::AlreadyPresent(err)) return err;
  return Error();
}

Error openCodex() {
  if (useProtocol("codex")) {
    for (const std::string& link : codexOpenURIs()) {
      // The first link that opens ends the search; when none does, the packaged app is tried.
      if (run::OpenPath(link).ok()) return Error();
    }
  }
  if (codexAppInstalled() && run::OpenPath(kCodexApp).ok()) return Error();
  return errNotFound("ChatGPT");
}

}  // namespace quorvex::agents
