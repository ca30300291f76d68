/*
 * Passes the argument bytes on unconverted; mcpcfgMain's result becomes the exit status.
 */
#include <string>
#include <vector>

#include "tools/mcpcfg/mcpcfg.h"

int main(int argc, char** argv) {
  return mcpcfgMain(std::vector<std::string>(argv, argv + argc));
}
