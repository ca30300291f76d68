// Claude Code: the command-line tool and the Quorvex plug-in registered with it.
//
// Install makes sure git and the `claude` CLI are on the search path (installing git through
// winget and the CLI through npm when missing), then has `claude` add the agent kit's
// marketplace and install the plug-in for the user. Runs on the caller's thread, one tool at
// a time; each tool is looked up on PATH and run hidden by its full path, without time-out.
#pragma once

#include <functional>
#include <string>

#include "internal/base/error.h"

namespace quorvex::claude {

// Reports each step through `progress` (must be set) before it runs. Every failure is
// returned: a tool's Run error (command line, cause and clipped output) or one of the
// "… is not on PATH" texts.
Error Install(const std::function<void(const std::string&)>& progress);

// The Claude Code CLI that Install uses, or the search path's error when there is none.
Result<std::string> FindCLI();

}  // namespace quorvex::claude
