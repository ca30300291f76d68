#include "cmd/quorvex-setup/quiet_report.h"

#include "internal/agents/settings.h"
#include "internal/runlog/runlog.h"

namespace quorvex::workflow {

void QuietReport::say(std::string_view line) {
  if (out_) out_(line);
}

void QuietReport::Ready(const std::vector<ui::Option>& opts) {
  std::lock_guard lock(mu_);
  options_ = opts;
}

void QuietReport::NodeInstalling(int, std::string_view text) {
  // Takes no lock here: SetProgress locks mu_, and one thread must not lock a std::mutex twice.
  SetProgress(0, text);
}

void QuietReport::NodeReady(bool present) {
  std::lock_guard lock(mu_);
  say(present ? "Node.js 20+ detected" : "Node.js installed");
}

void QuietReport::NodeFailed(std::string_view details) {
  // The failure screen's content, for an administrator who has no screen.
  const std::string host(settings::kNodeDownload.substr(settings::kNodeDownload.find("//") + 2));
  const std::string text =
      "Node.js installation failed: we couldn\u2019t install Node.js automatically.\n"
      "Until Node.js is present, the MCP server cannot be added to Cursor, Claude Code, VS Code "
      "or any other environment.\n" +
      (details.empty() ? std::string() : std::string(details) + "\n") +
      "Install manually:\n"
      "1. Download the LTS installer: " +
      host +
      "\n"
      "2. Run it and accept the defaults: Node.js 20+ LTS\n"
      "3. Run the installer again (node -v must answer)";
  runlog::Line(text);
  std::lock_guard lock(mu_);
  nodeFailed_ = true;
  say(text);
}

void QuietReport::StartInstall(const std::vector<std::string>& ids) {
  std::lock_guard lock(mu_);
  names_.clear();
  failedJobs_ = 0;
  inJob_ = false;
  jobLines_.clear();
  openers_.clear();
  for (const std::string& id : ids) {
    for (const ui::Option& o : options_) {
      if (o.ID == id) names_[id] = o.Name;
    }
  }
}

void QuietReport::SetProgress(int, std::string_view text) {
  std::lock_guard lock(mu_);
  if (text.empty()) return;
  if (inJob_) {
    // The window shows the status in place, so the workflow sets it again around each app
    // ("Writing configuration files…" before and after): a log line gets each step once.
    // The first status of a job is the same for every job; the app's own lines are repeated
    // only in a later job (two apps may both add the marketplace).
    const bool opener = jobLines_.empty();
    if (!jobLines_.emplace(text).second) return;
    if (opener && !openers_.emplace(text).second) return;
  } else if (text == status_) {
    return;
  }
  status_ = std::string(text);
  say(text);
}

void QuietReport::SetAgentJob(std::string_view id, ui::JobState state) {
  std::lock_guard lock(mu_);
  auto it = names_.find(id);
  if (it == names_.end()) return;
  inJob_ = state == ui::jobRunning;
  if (inJob_) jobLines_.clear();
  if (state == ui::jobDone) say(it->second + ": configured");
  if (state == ui::jobFailed) {
    ++failedJobs_;
    say(it->second + ": failed");
  }
}

void QuietReport::Done(const std::vector<std::string>&) {
  std::lock_guard lock(mu_);
  done_ = true;
}

void QuietReport::Fail(const Error& e) {
  std::lock_guard lock(mu_);
  // Sets no flag: with no Node.js failure, no failed job and no Done, exitCode answers kExitNoApp.
  if (e) say(e.text());
}

void QuietReport::SetHint(std::string_view text, std::string_view details) {
  std::lock_guard lock(mu_);
  say(details.empty() ? text : details);
}

void QuietReport::SetServerCheck(bool, std::string_view line, std::string_view details) {
  std::lock_guard lock(mu_);
  say(details.empty() ? line : details);
}

void QuietReport::Warn(std::string_view text) {
  std::lock_guard lock(mu_);
  say(text);
}

void QuietReport::SetBackups(const std::vector<std::string>& lines) {
  std::lock_guard lock(mu_);
  for (; backupsSaid_ < lines.size(); ++backupsSaid_) say(lines[backupsSaid_]);
}

std::vector<ui::Option> QuietReport::options() const {
  std::lock_guard lock(mu_);
  return options_;
}

int QuietReport::exitCode() const {
  std::lock_guard lock(mu_);
  // Failures outrank done_, because a partly failed run also ends in Done: one failure among three
  // applications gives kExitAppFailed, not kExitOK.
  if (nodeFailed_) return kExitNoNode;
  if (failedJobs_ > 0) return kExitAppFailed;
  if (done_) return kExitOK;
  return kExitNoApp;
}

}  // namespace quorvex::workflow
