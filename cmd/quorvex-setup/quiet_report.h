// The quiet run's reporter: it stands in the Host's place for the Workflow when there is no
// window, keeps what the exit status needs and passes on, as lines of text, what the window
// would have shown (status texts, each application's outcome, the server check, the hints,
// the error and the Node.js failure screen's instructions). Safe from any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/ui/host.h"

namespace quorvex::workflow {

// Exit statuses of a quiet run (and of the command line's errors).
enum Exit : int {
  kExitOK = 0,         // every chosen app configured
  kExitAppFailed = 1,  // some app failed, or an app named in --apps is not installed
  kExitUsage = 2,      // usage error, or the licence not accepted
  kExitNoNode = 3,     // Node.js 20+ missing and not installed
  kExitNoApp = 4,      // no app to configure
  kExitRunning = 5,    // another run of the installer is in progress
};

class QuietReport {
 public:
  // Receives each line the report passes on.
  using Out = std::function<void(std::string_view)>;
  explicit QuietReport(Out out) : out_(std::move(out)) {}

  // The Reporter operations (workflow.h).
  void Ready(const std::vector<ui::Option>& opts);
  void NodeInstalling(int pct, std::string_view text);
  void NodeReady(bool present);
  void NodeFailed(std::string_view details = {});
  void StartInstall(const std::vector<std::string>& ids);
  void SetProgress(int pct, std::string_view text);
  void SetAgentJob(std::string_view id, ui::JobState state);
  void Done(const std::vector<std::string>& ids);
  void Fail(const Error& e);
  void SetHint(std::string_view text, std::string_view details = {});
  void SetServerCheck(bool ok, std::string_view line, std::string_view details = {});
  void Warn(std::string_view text);
  // Each line not passed on before (the run's backups accumulate).
  void SetBackups(const std::vector<std::string>& lines);

  // What Ready received: the detection result.
  std::vector<ui::Option> options() const;
  // The exit status the reports so far give: kExitNoNode after NodeFailed; kExitAppFailed when
  // a job failed; kExitOK after Done; kExitNoApp when nothing was installed at all.
  int exitCode() const;

 private:
  void say(std::string_view line);  // mu_ held

  Out out_;
  mutable std::mutex mu_;
  std::vector<ui::Option> options_;
  std::map<std::string, std::string, std::less<>> names_;  // job ID to display name
  std::string status_;
  bool inJob_ = false;                           // between a job's running and its outcome
  std::set<std::string, std::less<>> jobLines_;  // status texts said during this job
  std::set<std::string, std::less<>> openers_;   // the first status text of each job so far
  bool nodeFailed_ = false, done_ = false;
  int failedJobs_ = 0;
  size_t backupsSaid_ = 0;
};

}  // namespace quorvex::workflow
