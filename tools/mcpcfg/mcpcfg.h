// The tool behind quorvex-mcpcfg's entry point, which differs per platform only in how the
// command line arrives (bytes on POSIX, UTF-16 on Windows).
#pragma once

#include <string>
#include <vector>

// Runs the tool on the command line (program name first, UTF-8) and gives the exit status.
int mcpcfgMain(const std::vector<std::string>& args);
