// GCC 12 reports a false maybe-uninitialized inside libstdc++'s <regex> when sanitizers
// change the inlining; the warning is about the library's code, not ours.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "internal/node/node.h"

#include <charconv>
#include <regex>
#include <string_view>

#include "internal/agents/settings.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"

namespace quorvex::node {
namespace {

constexpr int kMinMajor = 20;
constexpr const char* kWingetID = "OpenJS.NodeJS.LTS";

// The pattern is compiled on the first call and then reused. It is not anchored, so regex_search
// takes the first run of digits anywhere in the output.
const std::regex& versionPattern() {
  static const std::regex pattern("v?([0-9]+)");
  return pattern;
}

// Digits that do not fit an int count as 0, as a failed conversion would.
int major(std::string_view digits) {
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A run of twenty 9s overflows int, so ec is set and the result is 0, which Has20 then treats as
  // too old.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return n;
}

}  // namespace

Probe Has20() {
  Result<std::string> node = pathx::LookPath("node");
  if (node.err) return {};
  Result<std::string> out = run::Output(node.value, {"-v"});
  if (out.err) return {};
  // The match holds iterators into out.value, so out must stay alive and unchanged until m.str(1)
  // has been read.
  std::smatch m;
  if (!std::regex_search(out.value, m, versionPattern())) return {false, out.value};
  // For "v18.19.0" the group is "18", so ok is false, but the text is still returned.
  return {major(m.str(1)) >= kMinMajor, out.value};
}

Error install() {
  Result<std::string> winget = pathx::LookPath("winget");
  if (winget.err) {
    return Error("winget is missing. Install Node.js 20+ from " + std::string(settings::kNodeHome));
  }
  return run::Run(winget.value, {"install", "-e", "--id", kWingetID, "--accept-package-agreements",
                                 "--accept-source-agreements"});
}

Error Ensure(const std::function<void(const std::string&)>& progress) {
  pathx::Refresh();
  if (Has20().ok) return Error();
  progress("Installing Node.js 20+…");
  if (Error err = install()) return err;
  // PATH takes in only directories that exist at the time of the call, so the one winget has just
  // created needs a second pass before Has20 can find node.
  pathx::Refresh();
  if (!Has20().ok) {
    return Error(
        "Node.js 20+ is not on PATH yet. Close this installer and run it again.\n\nIf Node is "
        "missing, install it from " +
        std::string(settings::kNodeHome));
  }
  return Error();
}

}  // namespace quorvex::node
