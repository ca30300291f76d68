// Between pathx's shared code and its platform files.
#pragma once

#include <string>

namespace quorvex::pathx {

// Whether path names a directory, links followed.
bool isDir(const std::string& path);

}  // namespace quorvex::pathx
