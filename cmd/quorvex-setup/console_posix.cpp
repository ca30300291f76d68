#include <cstdio>

#include "cmd/quorvex-setup/console.h"

namespace quorvex::workflow {

const bool kWindowsForms = false;

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool WriteOut(std::string_view text, bool error) {
  std::FILE* f = error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
  return true;
}

void Tell(std::string_view text, bool error) {
  WriteOut(text, error);
}

}  // namespace quorvex::workflow
