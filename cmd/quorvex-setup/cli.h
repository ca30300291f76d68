// The program's command line: the window by default, or an unattended run for
// administrators, and the texts the command line prints.
#pragma once

#include <string>
#include <vector>

namespace quorvex::workflow {

struct CommandLine {
  enum Mode { kWindow, kHelp, kVersion, kLicense, kQuiet, kStatus, kRemove };
  Mode mode = kWindow;
  std::vector<std::string> apps;  // application IDs, catalogue names mapped; empty = all found
  bool acceptLicense = false;
  std::string logFile;  // "" = a new file in the default folder
  std::string error;    // a usage error, naming what was wrong; "" when the line is fine
};

// Parses the arguments (without the program's name). --help wins over everything, then
// --version and --license. windowsForms also accepts "/?", "/quiet" and "/S" (any letter
// case), the forms Windows administrators type. --status and --remove need no window and
// no licence; --status writes nothing, so it takes no --log.
CommandLine ParseCommandLine(const std::vector<std::string>& args, bool windowsForms);

// What --help prints: usage, options, exit statuses and where the log goes (logDir).
std::string HelpText(bool windowsForms, const std::string& logDir);
// What --version prints.
std::string VersionText();
// What --license prints: the agreement's version and date, then every section.
std::string LicenseText();

}  // namespace quorvex::workflow
