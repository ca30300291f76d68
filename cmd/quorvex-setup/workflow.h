// The installer workflow: what the wizard's buttons do and the order of work of an
// installation.
//
// The workflow never draws. Every function reports only through Host operations and runs on
// the calling thread; the window starts each hook on a thread of its own and never waits.
// Everything the workflow needs from other packages comes in through one `Ops` record, so the
// entry hands it the real operations and tests hand it fakes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/agents/agents.h"
#include "internal/base/error.h"
#include "internal/mcp/check.h"
#include "internal/ui/host.h"

namespace quorvex::workflow {

// Receives one line of text per step of a long operation, before the step runs. May be
// called from any thread.
using Progress = std::function<void(const std::string&)>;

// The operations of other packages the workflow relies on. Every field must be set.
struct Ops {
  // Puts the well-known install directories in front of PATH.
  std::function<void()> Refresh;
  // One Found per supported application, in catalogue order.
  std::function<std::vector<agents::Found>()> DetectAll;
  // The catalogue entries for the IDs, in list order; unknown IDs skipped.
  std::function<std::vector<agents::Spec>(const std::vector<std::string>& ids)> Specs;
  // The entry with exactly this ID, if any.
  std::function<std::optional<agents::Spec>(const std::string& id)> ByID;
  // Asks the applications to quit; returns when done.
  std::function<void(const std::vector<std::string>& ids)> Close;
  // Prefetches the MCP package.
  std::function<Error(const Progress&)> Warm;
  // Starts the MCP server as the applications will, and asks it for its tools.
  std::function<Result<mcp::ServerAnswer>(const Progress&)> CheckServer;
  // Whether a Node.js 20 or later is usable.
  std::function<bool()> Has20;
  // Installs Node.js.
  std::function<Error(const Progress&)> Ensure;
  // Opens a web address or file with the default handler.
  std::function<Error(const std::string& target)> OpenPath;
  // A plain pause, where the user should see an intermediate state.
  std::function<void(std::chrono::milliseconds)> Sleep;
};

// Pause that keeps the Node.js "detected"/"installed" card in view.
inline constexpr std::chrono::milliseconds kNodeCardPause{1100};
// Pause between refreshing PATH and checking Node.js again on retry.
inline constexpr std::chrono::milliseconds kRetrySettle{600};

// What an installation reports to: the window's Host, or the quiet run's report
// (quiet_report.h), which stands in the Host's place without a window. Both take the same
// calls under the same rules, so the order of work exists once.
template <typename R>
concept Reporter = requires(R& r, const std::vector<ui::Option>& opts,
                            const std::vector<std::string>& ids, std::string_view text,
                            const Error& err) {
  r.Ready(opts);
  r.NodeInstalling(0, text);
  r.NodeReady(true);
  r.NodeFailed(text);
  r.StartInstall(ids);
  r.SetProgress(0, text);
  r.SetAgentJob(text, ui::jobDone);
  r.Done(ids);
  r.Fail(err);
  r.SetHint(text, text);
  r.SetServerCheck(true, text, text);
  r.Warn(text);
  r.SetBackups(ids);
};

// The workflow of one run: its operations, the remembered selection a Node.js retry resumes,
// and the guard that lets only one installation run at a time. Thread-safe; the hooks made by
// MakeHooks share one instance.
class Workflow {
 public:
  explicit Workflow(Ops ops) : ops_(std::move(ops)) {}

  // The parts an unattended run shares take any Reporter; the rest answer the window only.
  template <Reporter R>
  void onStart(R& h);
  void onRescan(ui::Host& h);
  // Ignored while another installation or retry runs.
  template <Reporter R>
  void onInstall(const ui::Selection& sel, R& h);
  // True when Node.js 20+ is available and the installation may continue.
  template <Reporter R>
  bool ensureNode(R& h);
  // Ignored while another installation or retry runs.
  void onNodeRetry(ui::Host& h);
  void onNodeSite(ui::Host& h);
  template <Reporter R>
  void installAgents(const std::vector<std::string>& ids, R& h);
  // Starts the MCP server once and reports what it answered (or why not) through
  // SetServerCheck; never fatal.
  template <Reporter R>
  void checkServer(R& h);
  void onOpenApp(const std::string& id, ui::Host& h);
  void onDownload(const std::string& url, ui::Host& h);
  // Opens the folder that holds the run's log (nothing when there is no log).
  void onOpenLog(ui::Host& h);
  // Reads what each found app holds of Quorvex and gives its row the state, app by app, so
  // a slow tool's answer comes after the others' (manage.cpp).
  void onStates(ui::Host& h);
  // Removes Quorvex from the chosen apps (RemoveApps), reports each one's outcome to the
  // dialog and the states afresh. Ignored while an installation runs, as a second one is.
  void onRemove(const ui::Selection& sel, ui::Host& h);

  // A copy of lastSelection, taken under lastSelectionLock.
  ui::Selection remembered() const;

 private:
  Ops ops_;
  // Held only for the copy in and out, never across other work.
  mutable std::mutex lastSelectionLock;
  ui::Selection lastSelection;     // the last accepted install request; never cleared
  std::atomic<bool> busy_{false};  // an installation or retry is running
};

// The options the selection screen shows, one per detection result, same order.
std::vector<ui::Option> optionsFrom(const std::vector<agents::Found>& found);

// One short line of an error: "" for no error; the text up to its first line feed (unless
// that is the first byte); longer than 160 bytes: cut at a character boundary, then "…".
std::string shortErr(const Error& e);

// The completion screen's line for a server that answered: "NAME VERSION answered with N
// tools" ("The MCP server" when it gave no name; "1 tool").
std::string answeredLine(const mcp::ServerAnswer& a);

// The hooks the entry hands to the window, bound to one Workflow over ops. OnFinish is empty.
ui::Hooks MakeHooks(Ops ops);

}  // namespace quorvex::workflow
