#include "cmd/quorvex-setup/program.h"

#include <string>
#include <vector>

#include "cmd/quorvex-setup/cli.h"
#include "cmd/quorvex-setup/console.h"
#include "cmd/quorvex-setup/instance.h"
#include "cmd/quorvex-setup/manage.h"
#include "cmd/quorvex-setup/quiet_report.h"
#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/runlog/backup.h"
#include "internal/runlog/runlog.h"
#include "internal/ui/exit.h"
#include "internal/ui/window.h"

namespace quorvex::workflow {
namespace {

std::string logDirForHelp() {
  return kWindowsForms ? "%TEMP%\\Quorvex Setup"
                       : "$XDG_STATE_HOME/quorvex-setup (else ~/.local/state/quorvex-setup)";
}

// A line for the person at the console and the same line in the log.
void report(std::string_view line) {
  WriteOut(std::string(line) + "\n", false);
}

// Each way out of runQuiet ends here, so the log closes with the status the caller of the program
// sees.
[[noreturn]] void quit(int code) {
  runlog::Line("exit status " + std::to_string(code));
  ui::osExit(code);
}

[[noreturn]] void runQuiet(const CommandLine& cl, const std::string& logErr) {
  std::string head = "quiet run";
  if (!cl.apps.empty()) {
    head += ", apps: ";
    for (size_t i = 0; i < cl.apps.size(); ++i) head += (i ? "," : "") + cl.apps[i];
  }
  runlog::Line(head + (cl.acceptLicense ? ", licence accepted" : ""));
  if (!logErr.empty()) report("No log and no backups are kept: " + logErr);
  if (const std::string path = runlog::Path(); !path.empty()) report("Log: " + path);
  if (!cl.acceptLicense) {
    const std::string text =
        "The licence agreement was not accepted: nothing was changed. Read it with --license "
        "and accept it with --accept-license.";
    runlog::Line(text);
    WriteOut(text + "\n", true);
    quit(kExitUsage);
  }

  // Nobody watches the apps close: the run waits only for apps it asked, until they are gone.
  Ops ops = RealOps(agents::CloseWait::kUntilGone);
  // The pauses only keep a screen in view; there is none.
  ops.Sleep = [](std::chrono::milliseconds) {};
  Workflow wf(std::move(ops));
  QuietReport rep(report);
  wf.onStart(rep);

  // As the window offers them: found apps only, in catalogue order. An app that is not
  // installed is named (without --apps, one the window lists while missing); it counts as a
  // failure only when --apps asked for it, since without --apps the run means every app
  // found, as the first screen ticks them.
  ui::Selection sel;
  bool missing = false;
  for (const ui::Option& o : rep.options()) {
    bool named = false;
    for (const std::string& id : cl.apps) named = named || id == o.ID;
    if (!named && !cl.apps.empty()) continue;
    if (o.Found) {
      sel.IDs.push_back(o.ID);
      continue;
    }
    // The window does not list such an app while it is missing; only a request names it.
    if (cl.apps.empty() && !o.ListedWhenMissing) continue;
    missing = missing || named;
    const std::string text = o.Name + ": not installed" +
                             (o.DownloadURL.empty() ? "" : " (download: " + o.DownloadURL + ")");
    runlog::Line(text);
    report(text);
  }
  if (sel.IDs.empty()) {
    const std::string text = "No app to configure: none of the apps is installed.";
    runlog::Line(text);
    report(text);
    quit(kExitNoApp);
  }
  wf.onInstall(sel, rep);
  int code = rep.exitCode();
  if (code == kExitOK && missing) code = kExitAppFailed;
  quit(code);
}

// One line per supported application; nothing is written anywhere but the console.
int runStatus() {
  for (const AppStatus& s : ReadStatus(RealOps())) report(StatusLine(s));
  return kExitOK;
}

[[noreturn]] void runRemove(const CommandLine& cl, const std::string& logErr) {
  std::string head = "remove run";
  if (!cl.apps.empty()) {
    head += ", apps: ";
    for (size_t i = 0; i < cl.apps.size(); ++i) head += (i ? "," : "") + cl.apps[i];
  }
  runlog::Line(head);
  if (!logErr.empty()) report("No log and no backups are kept: " + logErr);
  if (const std::string path = runlog::Path(); !path.empty()) report("Log: " + path);
  const Ops ops = RealOps();
  const std::vector<AppStatus> status = ReadStatus(ops);
  for (const AppStatus& s : status) runlog::Line(StatusLine(s));
  // A chosen app that holds nothing of ours is named: nothing to do there is no failure.
  for (const std::string& id : cl.apps) {
    for (const AppStatus& s : status) {
      if (s.id == id && s.state.link == agents::Link::kNotConnected) {
        report(s.name + ": nothing to remove");
      }
    }
  }
  std::string last;
  const std::vector<Removal> done = RemoveApps(ops, status, cl.apps, [&](const std::string& line) {
    if (line != last) report(line);
    last = line;
  });
  if (done.empty() && cl.apps.empty()) report("Nothing to remove: no app has Quorvex.");
  int code = kExitOK;
  for (const Removal& r : done) {
    report(r.name + (r.err ? ": not removed: " + r.err.text() : ": removed"));
    if (r.err) code = kExitAppFailed;
  }
  for (const std::string& line : runlog::BackupLines()) report(line);
  quit(code);
}

}  // namespace

int Main(int argc, char** argv) {
  const CommandLine cl = ParseCommandLine(Arguments(argc, argv), kWindowsForms);
  switch (cl.mode) {
    case CommandLine::kHelp:
      Tell(HelpText(kWindowsForms, logDirForHelp()), false);
      return 0;
    case CommandLine::kVersion:
      Tell(VersionText(), false);
      return 0;
    case CommandLine::kLicense:
      Tell(LicenseText(), false);
      return 0;
    case CommandLine::kWindow:
    case CommandLine::kQuiet:
    case CommandLine::kStatus:
    case CommandLine::kRemove:
      break;
  }
  if (!cl.error.empty()) {
    Tell("quorvex-setup: " + cl.error + "\nRun quorvex-setup --help for the options.\n", true);
    return kExitUsage;
  }
  // Reading only, it needs neither the lock nor a log, and may run beside an installation.
  if (cl.mode == CommandLine::kStatus) return runStatus();
  if (!TakeInstanceLock()) {
    Tell("Quorvex Setup is already running. Wait for it to finish, then try again.\n", true);
    return kExitRunning;
  }
  // A log that cannot be written never stops the installation.
  const Error logErr = runlog::Open(cl.logFile);
  if (cl.mode == CommandLine::kQuiet) runQuiet(cl, logErr.text());
  if (cl.mode == CommandLine::kRemove) runRemove(cl, logErr.text());
  runlog::Line("window");
  const Error err = ui::Run(MakeHooks(RealOps()), runlog::Path());
  runlog::Line("the window cannot be opened: " + err.text());
  Tell("quorvex-setup: the window cannot be opened: " + err.text() + "\n", true);
  return 1;
}

}  // namespace quorvex::workflow
