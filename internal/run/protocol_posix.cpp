// URL-scheme handlers from the freedesktop.org MIME database: xdg-mime names the desktop
// entry configured for x-scheme-handler/SCHEME, and that entry's Exec= line is the command.
#include <fstream>

#include "internal/base/env.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

constexpr std::string_view kBlank = " \t\r\n\v\f";

// The desktop file id configured for the scheme; "" when there is none.
std::string handlerID(std::string_view scheme) {
  Result<std::string> out =
      Output("xdg-mime", {"query", "default", "x-scheme-handler/" + std::string(scheme)});
  if (out.err) return {};
  std::string id = out.value.substr(0, out.value.find_first_of(";\n"));
  const size_t end = id.find_last_not_of(kBlank);
  id.erase(end == std::string::npos ? 0 : end + 1);
  return id;
}

// Data directories in the order the desktop looks entries up; relative ones are invalid.
std::vector<std::string> dataDirs() {
  std::string home = env::Get("XDG_DATA_HOME");
  if (home.empty()) home = pathx::Join({pathx::homeDir(), ".local", "share"});
  std::string dirs = env::Get("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::vector<std::string> out;
  if (!home.empty() && home.front() == pathx::kSep) out.push_back(home);
  size_t i = 0;
  while (i <= dirs.size()) {
    size_t j = dirs.find(pathx::kListSep, i);
    if (j == std::string::npos) j = dirs.size();
    std::string d = dirs.substr(i, j - i);
    i = j + 1;
    if (!d.empty() && d.front() == pathx::kSep) out.push_back(std::move(d));
  }
  return out;
}

// The Exec value of the [Desktop Entry] group, as stored after the '='.
Handler execOf(std::ifstream& in) {
  bool in_entry = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '[') {
      in_entry = line.rfind("[Desktop Entry]", 0) == 0;
      continue;
    }
    if (!in_entry || line.rfind("Exec", 0) != 0) continue;
    const size_t eq = line.find_first_not_of(" \t", 4);
    if (eq == std::string::npos || line[eq] != '=') continue;  // Exec[xx]=, ExecFoo=
    const size_t value = line.find_first_not_of(" \t", eq + 1);
    std::string command = value == std::string::npos ? std::string() : line.substr(value);
    if (command.find_first_not_of(kBlank) == std::string::npos) return {};
    return {std::move(command), true};
  }
  return {};
}

}  // namespace

Handler ProtocolCommand(std::string_view scheme) {
  const std::string id = handlerID(scheme);
  // A desktop id is a plain file name; anything that could walk out of applications/ is not
  // one.
  if (id.empty() || id.find('/') != std::string::npos || id.front() == '.') return {};
  for (const std::string& dir : dataDirs()) {
    std::ifstream in(pathx::Join({dir, "applications", id}), std::ios::binary);
    if (in) return execOf(in);
  }
  return {};
}

bool schemeRegistered(std::string_view scheme) {
  return !handlerID(scheme).empty();
}

}  // namespace quorvex::run
