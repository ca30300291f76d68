#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/pathx/pathx.h"

namespace quorvex::config {

std::string HomeDir() {
  return pathx::homeDir();
}

std::string RoamingDir() {
  // Native Linux apps keep their settings under the XDG config directory; APPDATA comes first
  // so that a Windows-style layout (as under Wine) is honoured when it is there.
  if (std::string v = env::Get("APPDATA"); !v.empty()) return v;
  if (std::string v = env::Get("XDG_CONFIG_HOME"); !v.empty()) return v;
  return pathx::Join({HomeDir(), ".config"});
}

}  // namespace quorvex::config
