/*
 * Spawns the running executable again through /proc/self/exe, so its path need not be known.
 */
#include <spawn.h>

#include "internal/mcp/fake_mcp_server.h"

extern char** environ;

long startSleeper() {
  pid_t pid = 0;
  char self[] = "/proc/self/exe";
  char arg[] = "--sleep";
  char* argv[] = {self, arg, nullptr};
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}
