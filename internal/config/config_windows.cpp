#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/pathx/pathx.h"

namespace quorvex::config {

std::string HomeDir() {
  return pathx::homeDir();
}

std::string RoamingDir() {
  if (std::string v = env::Get("APPDATA"); !v.empty()) return v;
  return pathx::Join({HomeDir(), "AppData", "Roaming"});
}

}  // namespace quorvex::config
