// Process environment, read and written under one lock.
//
// The workflow rewrites PATH while other threads look programs up and start children; the C
// library's getenv/setenv are not safe against each other, so every read and write of the
// environment inside the project goes through here. Each call is atomic by itself.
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
// "NAME=value" for every variable, taken under the lock: what a child process receives.
std::vector<std::string> Snapshot();

}  // namespace quorvex::env
