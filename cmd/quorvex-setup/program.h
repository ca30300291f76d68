// What the program does with its command line: print help, version or licence, refuse a
// second run, open the window, or install unattended (--quiet) through the same Workflow and
// Ops with a QuietReport in the Host's place. Every run that installs keeps a log
// (internal/runlog).
#pragma once

namespace quorvex::workflow {

// The whole program; its result is the exit status. The window and the quiet run end the
// process themselves (ui::osExit), so for them it never returns.
int Main(int argc, char** argv);

}  // namespace quorvex::workflow
