// The command line's side of the platform: the arguments, and where text for a person goes.
// A Windows GUI program has no console of its own: it writes to the one it was started from
// (or to the handles it was given), and shows a message box when there is neither.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvex::workflow {

// True where the Windows forms of the options ("/?", "/quiet", "/S") are taken.
extern const bool kWindowsForms;

// The arguments after the program's name, in UTF-8 (on Windows from the UTF-16 command line,
// whatever the code page).
std::vector<std::string> Arguments(int argc, char** argv);

// Writes text to standard output (error: standard error). False when there is nowhere to
// write: on Windows neither a given handle nor a parent's console.
bool WriteOut(std::string_view text, bool error);

// WriteOut, or, where it has nowhere to write, a message box titled "Quorvex Setup".
void Tell(std::string_view text, bool error);

}  // namespace quorvex::workflow
