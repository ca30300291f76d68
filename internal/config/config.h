// The user's home and configuration directories.
//
// Nothing here fails: an unset variable gives "" (or a relative path once joined), which the
// callers' file operations then report. Safe from any thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvex::config {

// $HOME (%USERPROFILE% on Windows); "" when unset.
std::string HomeDir();

// HomeDir() joined with the elements (pathx::Join rules: "" home gives a relative path).
std::string Home(std::initializer_list<std::string_view> elems);

// Where desktop applications keep per-user settings: $APPDATA when non-empty, else
// $XDG_CONFIG_HOME when non-empty, else HomeDir()/.config. On Windows: %APPDATA% when
// non-empty, else HomeDir()\AppData\Roaming.
std::string RoamingDir();

}  // namespace quorvex::config
