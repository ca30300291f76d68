#include <string>
#include <vector>

#include "internal/base/utf.h"
#include "tools/mcpcfg/mcpcfg.h"

// The wide entry: the narrow one would get the arguments in the ANSI code page, which cannot
// hold every file name.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(quorvex::Narrow(argv[i]));
  return mcpcfgMain(args);
}
