#include <signal.h>

#include <fstream>
#include <string>

#include "internal/base/testutil_process.h"

namespace quorvex::testutil {

bool Running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the command name, which is in parentheses and may hold blanks.
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z' &&
         line[paren + 2] != 'X';
}

void Kill(int pid) {
  if (pid > 0) kill(pid, SIGKILL);
}

bool UnderWine() {
  return false;
}

}  // namespace quorvex::testutil
