/*
 * Reaches the C environment through getenv, setenv, unsetenv and environ while holding one shared
 * mutex. Names and values are copied into terminated strings before the lock is taken, as the C
 * functions need.
 */
#include <errno.h>
#include <stdlib.h>

#include <mutex>

#include "internal/base/env.h"

extern char** environ;

namespace quorvex::env {
namespace {
std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
}  // namespace

std::string Get(std::string_view name) {
  std::string key(name);
  std::lock_guard lock(Mu());
  const char* v = getenv(key.c_str());
  // The copy is made while the lock is held, because a later setenv may overwrite or free what v
  // points to.
  return v ? std::string(v) : std::string();
}

bool Has(std::string_view name) {
  std::string key(name);
  std::lock_guard lock(Mu());
  return getenv(key.c_str()) != nullptr;
}

Error Set(std::string_view name, std::string_view value) {
  std::string key(name), val(value);
  std::lock_guard lock(Mu());
  if (setenv(key.c_str(), val.c_str(), 1) != 0) return SysError(errno, "setenv " + key);
  return Error();
}

void Unset(std::string_view name) {
  std::string key(name);
  std::lock_guard lock(Mu());
  unsetenv(key.c_str());
}

std::vector<std::string> Snapshot() {
  std::lock_guard lock(Mu());
  std::vector<std::string> out;
  // environ may be null, for example after clearenv; the list is then empty.
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

}  // namespace quorvex::env
