#include "internal/config/config.h"

#include "internal/pathx/pathx.h"

namespace quorvex::config {

std::string Home(std::initializer_list<std::string_view> elems) {
  const std::string home = HomeDir();
  std::vector<std::string> all{home};
  all.insert(all.end(), elems.begin(), elems.end());
  return pathx::Join(all);
}

}  // namespace quorvex::config
