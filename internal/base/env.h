// Process environment, read and written under one lock.
//
// The workflow rewrites PATH while other threads look programs up and start children; the C
// library's getenv/setenv are not safe against each other, so every read and write of the
// environment inside the project goes through here. Each call is atomic by itself. Names
// and values are UTF-8; on Windows they are the process's own UTF-16 environment, where names
// compare without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::env {

// The variable's value; "" when unset.
std::string Get(std::string_view name);
// Whether the variable is set (possibly to "").
bool Has(std::string_view name);
Error Set(std::string_view name, std::string_view value);
void Unset(std::string_view name);
// "NAME=value" for every variable, taken at once: what a child process receives. On Windows
// this includes the hidden "=C:=C:\dir" entries (names starting with '='), which children
// inherit too; split such an entry at the first '=' after its first character.
std::vector<std::string> Snapshot();

}  // namespace quorvex::env
