#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

constexpr std::string_view kShellPrefix = "shell:";
constexpr std::string_view kSchemeEnd = "://";

bool hasShellPrefix(std::string_view target) {
  if (target.size() < kShellPrefix.size()) return false;
  for (size_t i = 0; i < kShellPrefix.size(); ++i) {
    char c = target[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kShellPrefix[i]) return false;
  }
  return true;
}

bool schemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

}  // namespace

bool shellOpenTarget(std::string_view target) {
  if (target.empty()) return false;
  if (hasShellPrefix(target)) return true;
  const size_t end = target.find(kSchemeEnd);
  if (end == std::string_view::npos || end == 0) return false;
  for (char c : target.substr(0, end)) {
    if (!schemeChar(c)) return false;
  }
  return true;
}

Error OpenPath(std::string_view target) {
  if (hasShellPrefix(target)) {
    if (startShellLocation(target).ok()) return Error();
  } else if (shellOpenTarget(target)) {
    const std::string_view scheme = target.substr(0, target.find(kSchemeEnd));
    if (!schemeRegistered(scheme)) {
      return Error("open " + std::string(target) + ": no application is associated");
    }
    if (startURL(target).ok()) return Error();
  } else {
    if (StartVisible(target, {}).ok()) return Error();
  }
  return shellExecute(target);
}

}  // namespace quorvex::run
