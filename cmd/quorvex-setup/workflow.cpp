#include "cmd/quorvex-setup/workflow.h"

#include <string_view>

#include "cmd/quorvex-setup/quiet_report.h"
#include "internal/agents/settings.h"
#include "internal/base/utf.h"
#include "internal/runlog/backup.h"
#include "internal/runlog/runlog.h"

namespace quorvex::workflow {
namespace {

constexpr std::string_view kWriting = "Writing configuration files\u2026";
constexpr std::string_view kNotStarted = "The MCP server did not start: ";
constexpr std::string_view kPrefetchHint =
    "Could not prefetch MCP package. First agent start may time out.";

// Holds the one-installation-at-a-time flag for the lifetime of a scope.
class BusyGuard {
 public:
  explicit BusyGuard(std::atomic<bool>& flag) : flag_(flag) {
    bool expected = false;
    // Swaps false for true in one atomic step, so of two threads arriving together at a free flag
    // exactly one becomes the owner.
    owned_ = flag_.compare_exchange_strong(expected, true);
  }
  ~BusyGuard() {
    // A guard that lost the claim must leave the flag alone; clearing it would let a third request
    // in beside the running one.
    if (owned_) flag_.store(false);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool owned() const { return owned_; }

 private:
  std::atomic<bool>& flag_;
  bool owned_ = false;
};

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// One line per app; where detection says where it found the app, the line says so too.
void logDetected(std::string_view what, const std::vector<agents::Found>& found) {
  std::string text(what);
  text += ":";
  for (const agents::Found& f : found) {
    text += "\n" + f.spec.Name + " (" + f.spec.ID + "): " + (f.OK ? "found" : "not found");
    if (!f.OK || !f.spec.Where) continue;
    if (const std::string where = f.spec.Where(); !where.empty()) text += " at " + where;
  }
  runlog::Line(text);
}

void logOpened(std::string_view target, const Error& err) {
  runlog::Line("open " + std::string(target) + (err ? ": " + err.text() : std::string(": done")));
}

}  // namespace

std::vector<ui::Option> optionsFrom(const std::vector<agents::Found>& found) {
  std::vector<ui::Option> opts;
  opts.reserve(found.size());
  for (const agents::Found& f : found) {
    opts.push_back(ui::Option{f.spec.ID, f.spec.Name, f.spec.DownloadURL, f.OK,
                              static_cast<bool>(f.spec.Open), f.spec.ListedWhenMissing,
                              f.spec.Blurb, f.spec.Command, f.spec.Prompt});
  }
  return opts;
}

std::string shortErr(const Error& e) {
  if (!e) return "";
  std::string s = e.text();
  if (size_t lf = s.find('\n'); lf != std::string::npos && lf > 0) s.resize(lf);
  constexpr size_t kMax = 160;
  if (s.size() > kMax) {
    // The prefix can be shorter than kMax: a three-byte character starting at offset 159 is
    // dropped whole, leaving 159 bytes before the ellipsis.
    s.resize(Utf8Prefix(s, kMax).size());
    s += "\u2026";
  }
  return s;
}

std::string answeredLine(const mcp::ServerAnswer& a) {
  std::string line = a.name.empty() ? "The MCP server" : a.name;
  if (!a.version.empty()) line += " " + a.version;
  const size_t n = a.tools.size();
  return line + " answered with " + std::to_string(n) + (n == 1 ? " tool" : " tools");
}

ui::Selection Workflow::remembered() const {
  std::lock_guard lock(lastSelectionLock);
  return lastSelection;
}

template <Reporter R>
void Workflow::onStart(R& h) {
  ops_.Refresh();
  std::vector<agents::Found> found = ops_.DetectAll();
  logDetected("detected", found);
  h.Ready(optionsFrom(found));
}

void Workflow::onRescan(ui::Host& h) {
  ops_.Refresh();
  std::vector<agents::Found> found = ops_.DetectAll();
  logDetected("detected again", found);
  h.UpdateFound(optionsFrom(found));
}

template <Reporter R>
void Workflow::onInstall(const ui::Selection& sel, R& h) {
  // Covers the whole request, Node.js stage included. It is released on return, so after a failed
  // Node.js check onNodeRetry can claim the flag.
  BusyGuard busy(busy_);
  if (!busy.owned()) return;
  if (sel.IDs.empty()) {
    h.Warn("Select at least one app");
    return;
  }
  runlog::Line("install: " + join(sel.IDs, ", "));
  {
    std::lock_guard lock(lastSelectionLock);
    // Stored before the Node.js check, since that check may fail and the retry takes its IDs from
    // here.
    lastSelection = sel;
  }
  if (!ensureNode(h)) return;
  installAgents(sel.IDs, h);
}

template <Reporter R>
bool Workflow::ensureNode(R& h) {
  h.NodeInstalling(12, "Checking Node.js\u2026");
  ops_.Refresh();
  if (ops_.Has20()) {
    runlog::Line("Node.js 20+ is present");
    h.NodeReady(true);
    ops_.Sleep(kNodeCardPause);
    return true;
  }
  runlog::Line("Node.js 20+ is missing: installing it");
  h.NodeInstalling(35, "Installing Node.js 20+\u2026");
  Error err = ops_.Ensure([&h](const std::string& line) { h.NodeInstalling(65, line); });
  // Runs after a failure as well as a success, so that PATH is brought up to date before the
  // package and server steps.
  ops_.Refresh();
  if (err) {
    runlog::Line("Node.js could not be installed: " + err.text());
    h.NodeFailed(err.text());
    return false;
  }
  runlog::Line("Node.js installed");
  h.NodeReady(false);
  ops_.Sleep(kNodeCardPause);
  return true;
}

void Workflow::onNodeRetry(ui::Host& h) {
  BusyGuard busy(busy_);
  if (!busy.owned()) return;
  h.NodeInstalling(50, "Checking Node.js\u2026");
  ops_.Refresh();
  ops_.Sleep(kRetrySettle);
  if (!ops_.Has20()) {
    runlog::Line("retry: Node.js 20+ is still missing");
    h.NodeFailed("Node.js 20 or later was still not found.");
    return;
  }
  runlog::Line("retry: Node.js 20+ is present");
  h.NodeReady(true);
  ops_.Sleep(kNodeCardPause);
  // The guard taken above is still held, so no new install request can replace the remembered
  // selection in the meantime.
  installAgents(remembered().IDs, h);
}

void Workflow::onNodeSite(ui::Host& h) {
  Error err = ops_.OpenPath(std::string(settings::kNodeDownload));
  logOpened(settings::kNodeDownload, err);
  if (err) h.SetHint(err.text(), err.text());
}

template <Reporter R>
void Workflow::installAgents(const std::vector<std::string>& ids, R& h) {
  h.StartInstall(ids);
  h.SetProgress(3, "Asking selected apps to quit\u2026");
  runlog::Line("asking to quit: " + join(ids, ", "));
  ops_.Close(ids);
  h.SetProgress(8, "Downloading MCP package\u2026");
  Error warmErr = ops_.Warm([&h](const std::string& line) { h.SetProgress(8, line); });
  if (warmErr) runlog::Line("prefetch failed: " + warmErr.text());
  // Only reported, like the prefetch; without the package there is nothing to start.
  if (!warmErr) checkServer(h);

  std::vector<agents::Spec> specs = ops_.Specs(ids);
  int n = 0;
  for (const agents::Spec& s : specs) n += s.Install ? 1 : 0;
  if (n == 0) {
    runlog::Line("nothing to install");
    h.Fail(Error("nothing to install"));
    return;
  }

  std::vector<std::string> failedNames, openable;
  Error firstErr;
  std::string failures;  // every failed application with its whole error
  int k = 0;
  for (const agents::Spec& s : specs) {
    if (!s.Install) continue;  // stays queued: neither success nor failure
    h.SetAgentJob(s.ID, ui::jobRunning);
    const int start = 15 + (80 * k) / n;
    const int end = 15 + (80 * (k + 1)) / n;
    h.SetProgress(start, kWriting);
    Error err;
    {
      runlog::ForApp app(s.ID);
      err = s.Install([&h, start](const std::string& line) { h.SetProgress(start, line); });
    }
    h.SetProgress(end, kWriting);
    if (err) {
      runlog::Line(s.Name + ": failed: " + err.text());
      h.SetAgentJob(s.ID, ui::jobFailed);
      failedNames.push_back(s.Name);
      if (!firstErr) firstErr = err;
      failures += "\n\n" + s.Name + ": " + err.text();
    } else {
      runlog::Line(s.Name + ": configured");
      h.SetAgentJob(s.ID, ui::jobDone);
      if (s.Open) openable.push_back(s.ID);
    }
    ++k;
  }

  h.SetBackups(runlog::BackupLines());
  if (static_cast<int>(failedNames.size()) == n) {
    h.Fail(firstErr);
    return;
  }
  h.SetProgress(100, "Finishing\u2026");
  h.Done(openable);  // clears the hint, so the hints below come after it
  if (!failedNames.empty()) {
    const std::string failed = "Failed to install: " + join(failedNames, ", ") + ".";
    h.SetHint(failed + " " + shortErr(firstErr), failed + failures);
  } else if (warmErr) {
    h.SetHint(std::string(kPrefetchHint) + " " + shortErr(warmErr),
              std::string(kPrefetchHint) + "\n\n" + warmErr.text());
  }
}

template <Reporter R>
void Workflow::checkServer(R& h) {
  h.SetProgress(8, "Checking the MCP server\u2026");
  Result<mcp::ServerAnswer> r =
      ops_.CheckServer([&h](const std::string& line) { h.SetProgress(8, line); });
  runlog::Line("server check: " +
               (r.err ? std::string(kNotStarted) + r.err.text() : answeredLine(r.value)));
  if (r.err) {
    // The line gets the shortened error and the details the whole one; QuietReport passes on the
    // details when there are any.
    h.SetServerCheck(false, std::string(kNotStarted) + shortErr(r.err),
                     std::string(kNotStarted) + r.err.text());
  } else {
    h.SetServerCheck(true, answeredLine(r.value));
  }
}

void Workflow::onOpenApp(const std::string& id, ui::Host& h) {
  std::optional<agents::Spec> spec = ops_.ByID(id);
  if (!spec || !spec->Open) {
    const std::string text = id + " cannot be opened from the installer";
    h.SetHint(text, text);
    return;
  }
  Error err = spec->Open();
  logOpened(spec->Name, err);
  if (err) {
    h.SetHint(err.text(), err.text());
    return;
  }
  h.MarkOpened(id);
  h.SetHint(id == "claude" ? "Opened Claude. Start a new chat so MCP tools load." : "");
}

void Workflow::onDownload(const std::string& url, ui::Host& h) {
  Error err = ops_.OpenPath(url);
  logOpened(url, err);
  if (err) h.Warn(err.text());
}

void Workflow::onOpenLog(ui::Host&) {
  const std::string folder = runlog::Folder();
  if (folder.empty()) return;
  // Nothing on screen could show a failure here; the log keeps it.
  logOpened(folder, ops_.OpenPath(folder));
}

ui::Hooks MakeHooks(Ops ops) {
  auto wf = std::make_shared<Workflow>(std::move(ops));
  ui::Hooks hooks;
  hooks.OnStart = [wf](ui::Host& h) {
    wf->onStart(h);
    wf->onStates(h);
  };
  hooks.OnRemove = [wf](const ui::Selection& sel, ui::Host& h) { wf->onRemove(sel, h); };
  hooks.OnInstall = [wf](const ui::Selection& sel, ui::Host& h) { wf->onInstall(sel, h); };
  hooks.OnOpenApp = [wf](const std::string& id, ui::Host& h) { wf->onOpenApp(id, h); };
  hooks.OnDownload = [wf](const std::string& url, ui::Host& h) { wf->onDownload(url, h); };
  hooks.OnRescan = [wf](ui::Host& h) { wf->onRescan(h); };
  hooks.OnNodeRetry = [wf](ui::Host& h) { wf->onNodeRetry(h); };
  hooks.OnNodeSite = [wf](ui::Host& h) { wf->onNodeSite(h); };
  hooks.OnOpenLog = [wf](ui::Host& h) { wf->onOpenLog(h); };
  return hooks;
}

// The template bodies live in this file, so other files can link only against what is instantiated
// here. For QuietReport, onInstall pulls in ensureNode, installAgents and checkServer by itself; a
// new reporter type needs its own onStart and onInstall lines.
template void Workflow::onStart(ui::Host&);
template void Workflow::onInstall(const ui::Selection&, ui::Host&);
template bool Workflow::ensureNode(ui::Host&);
template void Workflow::installAgents(const std::vector<std::string>&, ui::Host&);
template void Workflow::checkServer(ui::Host&);
template void Workflow::onStart(QuietReport&);
template void Workflow::onInstall(const ui::Selection&, QuietReport&);

}  // namespace quorvex::workflow
