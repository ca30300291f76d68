// Host: the one state record shared by the window task and the workflow tasks.
//
// The workflow changes the state only through the operations below. Each takes `mu` for its
// change alone, releases it and then asks the window for a new frame (`invalidate`), so a
// frame request never waits for the lock and no operation ever runs with `mu` held by its
// caller. `mu` is a plain, non-reentrant mutex: never call a Host operation or a hook while
// holding it.
//
// Fields marked "guarded" are read and written under `mu` only. Widget fields belong to the
// window task, which alone lays out and handles input; the rows' tick boxes are the
// exception, shared with `Ready`/`UpdateFound` and therefore touched under `mu` as well.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/toolkit/state.h"

namespace quorvex::ui {

// Which screen is shown.
enum Phase : int {
  phaseScanning = 0,
  phaseSelect = 1,
  phaseNode = 2,
  phaseInstall = 3,
  phaseDone = 4,
  phaseError = 5,
};

// State of one application's job in a running installation.
enum JobState : int {
  jobQueued = 0,
  jobRunning = 1,
  jobDone = 2,
  jobFailed = 3,
};

// State of the Node.js step, meaningful in phaseNode.
enum NodeState : int {
  nodeChecking = 0,
  nodePresent = 1,
  nodeInstalled = 2,
  nodeFailed = 3,
};

// What an application holds of Quorvex, as its row's chip shows it.
enum LinkState : int {
  linkUnknown = 0,    // not read (yet): the row shows whether the app was detected
  linkNone = 1,       // nothing of Quorvex
  linkConnected = 2,  // "Connected"
  linkRepair = 3,     // "Needs repair": installing again repairs it
};

// One supported application as the interface shows it.
struct Option {
  std::string ID;
  std::string Name;
  std::string DownloadURL;  // vendor page offered while the application is missing
  bool Found = false;       // installed on this machine
  bool CanOpen = false;     // can be opened after installation
  // Given a row (with its download button) while missing; an option without is listed only
  // when found.
  bool ListedWhenMissing = true;
  // The row's line saying what will be written ("" shows the app's rating instead).
  std::string Blurb{};
  // A command-line app's command, shown on the completion screen in place of Open, with
  // the first prompt to paste into it.
  std::string Command{};
  std::string Prompt{};
};

// Application IDs, in the order of the rows.
struct Selection {
  std::vector<std::string> IDs;
  // True when an element equals id byte for byte.
  bool Contains(std::string_view id) const;
};

// One application's line on the selection screen with its widget states. Rows are shared by
// reference between Host and the screens and live until the next Ready.
struct row {
  Option opt;
  toolkit::Toggle check;          // ticked = selected for installation (guarded by Host::mu)
  toolkit::Clickable download;    // download button while the application is missing
  toolkit::Clickable open;        // open button on the completion screen
  toolkit::Clickable copyPrompt;  // a command-line app's "Copy first prompt" there
  LinkState link = linkUnknown;   // guarded; kept across UpdateFound
};

// One application of the removal dialog.
struct removeRow {
  std::string ID, Name;
  toolkit::Toggle check;  // ticked = to be removed (window task, and Host::mu)
  // The outcome, once its removal ran: "Removed" or the error's first line.
  std::string outcome;
  bool done = false, failed = false;
};

// One line of the progress screen.
struct jobRow {
  std::string ID;
  std::string Name;
  JobState State = jobQueued;
};

// What `invalidate` asks for a frame. Invalidate must be safe to call from any thread.
struct Invalidator {
  virtual ~Invalidator() = default;
  virtual void Invalidate() = 0;
};

class Host;

// The workflow's callbacks. Each may be empty; an empty one makes its click do nothing
// (Finish still closes the window). All but OnFinish run on threads of their own.
struct Hooks {
  std::function<void(Host&)> OnStart;
  std::function<void(const Selection&, Host&)> OnInstall;
  std::function<void(const std::string& id, Host&)> OnOpenApp;
  std::function<void(const std::string& url, Host&)> OnDownload;
  std::function<void(const Selection& reopen, Host&)> OnFinish;  // on the window task
  std::function<void(Host&)> OnRescan;
  std::function<void(Host&)> OnNodeRetry;
  std::function<void(Host&)> OnNodeSite;
  // "Open log folder" on the error and Node.js failure screens.
  std::function<void(Host&)> OnOpenLog;
  // "Remove" in the removal dialog, with the ticked apps.
  std::function<void(const Selection&, Host&)> OnRemove;
};

// A set of IDs (text to boolean map), as kept in Host::opened.
using BoolMap = std::map<std::string, bool>;

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  std::mutex mu;
  // The window; set once by the window task before any hook runs. Atomic so that
  // `invalidate` may read it from any thread without `mu`.
  std::atomic<Invalidator*> win{nullptr};

  // State, guarded by mu, written only by the operations below.
  Phase phase = phaseScanning;
  std::string status = "Scanning installed apps\u2026";
  std::string err;
  std::string hint;
  std::string warn;
  int progress = 0;  // 0 to 100
  std::vector<jobRow> jobs;
  NodeState node = nodeChecking;
  Selection reopen;
  std::vector<std::shared_ptr<row>> rows;
  BoolMap opened;
  // The server check of the running or last installation: the line the completion and
  // error screens show ("" while it has not run), whether the server answered, and the
  // whole text of a failure.
  std::string check;
  bool checkOK = false;
  std::string checkDetails;
  // The whole text behind hint, for the copy control ("" when the hint is no error).
  std::string hintDetails;
  // Why the Node.js step failed.
  std::string nodeErr;
  // The run's backups so far, one line each, for the copy control ("" while none).
  std::string backups;

  // The removal dialog (guarded): open, its removal running, its rows.
  bool removeOpen = false;
  bool removing = false;
  std::vector<std::shared_ptr<removeRow>> removeRows;

  // Widget states, window task only.
  toolkit::Clickable install;
  toolkit::Clickable cancel;
  toolkit::Clickable close;
  toolkit::Clickable finish;
  toolkit::Clickable retryNode;
  toolkit::Clickable nodeSite;
  toolkit::Clickable rescan;
  toolkit::Toggle terms;
  bool licenseOpen = false;  // guarded; changed through openLicense/closeLicense
  toolkit::Clickable licenseLink;
  toolkit::Clickable licenseClose;
  toolkit::Clickable licenseX;
  toolkit::Clickable licenseScrim;
  toolkit::List licenseList;
  // One keyboard stop per section, so a screen reader reads each as the focus reaches it.
  std::vector<toolkit::Clickable> licenseItems;
  // Scroll positions of what may not fit the window: the selection card's rows, the
  // content above the Node.js failure and completion screens' buttons, and the progress
  // screen's job cards.
  toolkit::List selectList;
  toolkit::List nodeFailedList;
  toolkit::List doneList;
  toolkit::List installList;  // the progress screen's job cards
  int installFollowed = -1;   // the running job the cards last scrolled to (window task)
  // "Copy details" on the error, Node.js failure and completion screens, and the text it
  // last put on the clipboard ("Copied" shows while the screen's details are still that).
  toolkit::Clickable copyDetails;
  std::string copied;  // window task only
  // The run's log file ("" when none is kept), set before the window opens and never
  // changed; "Copy details" names it and the error screens offer to open its folder.
  std::string logFile;
  toolkit::Clickable openLog;
  // The selection screen's "Remove Quorvex" and the removal dialog's controls.
  toolkit::Clickable removeLink;
  toolkit::Clickable removeConfirm;
  toolkit::Clickable removeCancel;
  toolkit::Clickable removeScrim;
  toolkit::List removeList;

  // Stores the window that `invalidate` asks for frames; may be null.
  void SetWindow(Invalidator* w);

  // Operations: each locks mu for its change, releases it, then calls invalidate.
  // rows = one fresh row per option that is found or ListedWhenMissing, ticked exactly when
  // found; phase = phaseSelect.
  void Ready(const std::vector<Option>& opts);
  // A new detection result: existing rows take their new option; a row whose application
  // has just become found is ticked. Unknown IDs are ignored, rows are never added.
  void UpdateFound(const std::vector<Option>& opts);
  // Node.js screen, checking; an empty text keeps the old status; the hint is cleared.
  void NodeInstalling(int pct, std::string_view text);
  void NodeReady(bool present);
  // details: why, for the copy control.
  void NodeFailed(std::string_view details = {});
  // Progress screen with one queued job per ID that has a row; warn and the server check
  // are cleared.
  void StartInstall(const std::vector<std::string>& ids);
  // An empty text keeps the old status; phaseError stays on screen.
  void SetProgress(int pct, std::string_view text);
  // First job with the ID gets the state; an unknown ID changes nothing.
  void SetAgentJob(std::string_view id, JobState state);
  // Completion screen; hint and warn are cleared, opened restarts empty.
  void Done(const std::vector<std::string>& ids);
  // Error screen; no error keeps the old err text.
  void Fail(const Error& e);
  // details: the whole error behind the hint, offered for copying ("" for none).
  void SetHint(std::string_view text, std::string_view details = {});
  // The server check's result: its line and, for a failure, the whole text.
  void SetServerCheck(bool ok, std::string_view line, std::string_view details = {});
  void Warn(std::string_view text);
  // The lines that name the run's backups (runlog::BackupLines), for "Copy details"; asks
  // for no frame, since no screen shows them.
  void SetBackups(const std::vector<std::string>& lines);
  void MarkOpened(std::string_view id);
  // The row of the app with the ID shows the state; an unknown ID changes nothing.
  void SetLink(std::string_view id, LinkState state);
  // The removal's steps: it started (the dialog's controls wait), one app's outcome (its
  // text; "" says "Removed" or "Not removed"), it ended.
  void RemoveStarted();
  void SetRemoved(std::string_view id, bool ok, std::string_view text);
  void RemoveFinished();
  // Window task only.
  // The removal dialog with one ticked row per app that holds Quorvex; closing it drops them.
  void openRemove();
  void closeRemove();
  void openLicense();
  void closeLicense();
  // Asks the window (when there is one) for a new frame. Takes no lock; any thread.
  void invalidate();

  // Read operations: the caller holds mu.
  // IDs of the rows whose application is found and whose box is ticked, in row order.
  std::vector<std::string> selectedIDs() const;
  // True when some row's application is not found.
  bool hasMissing() const;
  // True when some row's application holds Quorvex (connected or to repair).
  bool hasLinked() const;
  // IDs of the removal dialog's ticked rows, in order.
  std::vector<std::string> removeIDs() const;
  // What "Copy details" puts on the clipboard in the current phase: the error with a failed
  // server check (error screen), why Node.js failed with the hint (its failure screen), the
  // hint's details and a failed check (completion screen), then the run's backups and the
  // log's path; "" where there is nothing but those.
  std::string details() const;
};

// A copy of a set of IDs, for drawing outside the lock. (An empty set copies as empty.)
BoolMap copyBoolMap(const BoolMap& m);
// pct clamped to 0..100.
int clampPct(int pct);

}  // namespace quorvex::ui
