// Command lines and environment blocks as Windows' CreateProcessW takes them.
//
// Windows hands a child one command line, which the child splits into arguments itself
// (CommandLineToArgvW and the C runtimes follow the same rules for what is built here). A
// .cmd or .bat file is run by cmd.exe, which parses the line a second time and again when
// the script passes its arguments on with %*: quotes, % and the metacharacters & | < > ^ ( )
// change what runs unless the line is built for cmd explicitly. These builders live in the
// portable part of the package so that their rules are tested on every platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::run {

// One argument quoted for CommandLineToArgvW: left as it is when it is not empty and holds
// no blank, tab, line break or quote; otherwise inside quotes, with each quote escaped by a
// backslash and the backslashes in front of a quote (or of the closing quote) doubled.
std::string quoteArg(std::string_view arg);

// The command line of an ordinary program: the program in quotes, then each argument
// quoted. Fails, naming the argument, when an argument holds a NUL, which no command line
// can carry.
Result<std::string> commandLine(std::string_view program, const std::vector<std::string>& args);

// Whether Windows runs the file through cmd.exe: its name ends in .cmd or .bat (any case).
bool isBatchFile(std::string_view path);

// The command line that has cmd.exe (at cmd_exe) run the batch file with the arguments,
// each arriving whole, with nothing in it expanded or run by cmd:
//   "CMD_EXE" /d /e:on /v:off /s /c ""SCRIPT" ARG ARG"
// /d skips AutoRun commands, /v:off keeps ! literal, /e:on gives the %cd:~,% substring used
// to keep each % literal. Every argument that is not plainly safe goes in quotes, so no
// metacharacter is ever outside quotes for cmd, neither on this line nor when the script
// passes the arguments on. Fails, naming the argument, for what cmd cannot pass on
// whole: a line break, a NUL or a double quote (whose escapes cmd and the program's own
// parser read differently).
Result<std::string> batchCommandLine(std::string_view cmd_exe, std::string_view script,
                                     const std::vector<std::string>& args);

// The environment block of a child: each "NAME=value" followed by a NUL, sorted by name
// without regard to ASCII letter case (as Windows keeps it), then one more NUL. An entry
// holding a NUL cannot be carried and is left out.
std::string environmentBlock(const std::vector<std::string>& env);

}  // namespace quorvex::run
