#include "internal/ui/host.h"

#include <algorithm>
#include <unordered_map>

namespace quorvex::ui {

bool Selection::Contains(std::string_view id) const {
  return std::find(IDs.begin(), IDs.end(), id) != IDs.end();
}

int clampPct(int pct) {
  return std::clamp(pct, 0, 100);
}

BoolMap copyBoolMap(const BoolMap& m) {
  return m;
}

void Host::SetWindow(Invalidator* w) {
  // Release pairs with the acquire in invalidate: a thread that sees the pointer also sees what
  // was written to the window before this store.
  win.store(w, std::memory_order_release);
}

void Host::invalidate() {
  // One load serves both the null test and the call, so a concurrent SetWindow cannot slip a null
  // in between.
  if (Invalidator* w = win.load(std::memory_order_acquire)) w->Invalidate();
}

void Host::Ready(const std::vector<Option>& opts) {
  std::vector<std::shared_ptr<row>> fresh;
  fresh.reserve(opts.size());
  for (const Option& o : opts) {
    if (!o.Found && !o.ListedWhenMissing) continue;
    auto r = std::make_shared<row>();
    r->opt = o;
    r->check.value = o.Found;
    fresh.push_back(std::move(r));
  }
  {
    std::lock_guard lock(mu);
    rows = std::move(fresh);
    phase = phaseSelect;
  }
  invalidate();
}

void Host::UpdateFound(const std::vector<Option>& opts) {
  // Keys and pointers refer into opts, which outlives this map; no option is copied until a row
  // matches.
  std::unordered_map<std::string_view, const Option*> byID;
  for (const Option& o : opts) byID[o.ID] = &o;  // a repeated ID: the later option counts
  {
    std::lock_guard lock(mu);
    for (const auto& r : rows) {
      auto it = byID.find(r->opt.ID);
      if (it == byID.end()) continue;
      // Read before the assignment below overwrites it. Only a change from false to true sets the
      // tick, so a box the user cleared stays clear while Found stays true.
      bool wasFound = r->opt.Found;
      r->opt = *it->second;
      if (r->opt.Found && !wasFound) r->check.value = true;
    }
  }
  invalidate();
}

void Host::NodeInstalling(int pct, std::string_view text) {
  {
    std::lock_guard lock(mu);
    phase = phaseNode;
    node = nodeChecking;
    progress = clampPct(pct);
    if (!text.empty()) status = text;
    // A failed opening of the Node.js page is shown until the next check starts.
    hint.clear();
    // Otherwise details() would append the old text to a later Node.js failure.
    hintDetails.clear();
  }
  invalidate();
}

void Host::NodeReady(bool present) {
  {
    std::lock_guard lock(mu);
    phase = phaseNode;
    node = present ? nodePresent : nodeInstalled;
    progress = 100;
  }
  invalidate();
}

void Host::NodeFailed(std::string_view details) {
  {
    std::lock_guard lock(mu);
    phase = phaseNode;
    node = nodeFailed;
    nodeErr = details;
  }
  invalidate();
}

void Host::StartInstall(const std::vector<std::string>& ids) {
  {
    std::lock_guard lock(mu);
    phase = phaseInstall;
    progress = 0;
    status = "Starting\u2026";
    warn.clear();
    check.clear();
    checkOK = false;
    checkDetails.clear();
    jobs.clear();
    for (const std::string& id : ids) {
      // Jobs follow the order of ids, not of rows. A repeated ID yields two jobs, of which
      // SetAgentJob reaches the first.
      auto it =
          std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->opt.ID == id; });
      if (it != rows.end()) jobs.push_back(jobRow{id, (*it)->opt.Name, jobQueued});
    }
  }
  invalidate();
}

void Host::SetProgress(int pct, std::string_view text) {
  {
    std::lock_guard lock(mu);
    progress = clampPct(pct);
    if (!text.empty()) status = text;
    // From any other phase, phaseDone included, this returns to the progress screen, so Done must
    // come after the last report.
    if (phase != phaseError) phase = phaseInstall;
  }
  invalidate();
}

void Host::SetAgentJob(std::string_view id, JobState state) {
  {
    std::lock_guard lock(mu);
    auto it = std::find_if(jobs.begin(), jobs.end(), [&](const jobRow& j) { return j.ID == id; });
    if (it != jobs.end()) it->State = state;
  }
  invalidate();
}

void Host::Done(const std::vector<std::string>& ids) {
  {
    std::lock_guard lock(mu);
    phase = phaseDone;
    progress = 100;
    hint.clear();
    hintDetails.clear();
    warn.clear();
    reopen = Selection{ids};
    opened = BoolMap{};
  }
  invalidate();
}

void Host::Fail(const Error& e) {
  {
    std::lock_guard lock(mu);
    phase = phaseError;
    if (e) err = e.text();
  }
  invalidate();
}

void Host::SetHint(std::string_view text, std::string_view details) {
  {
    std::lock_guard lock(mu);
    hint = text;
    hintDetails = details;
  }
  invalidate();
}

void Host::SetBackups(const std::vector<std::string>& lines) {
  // Only the copy control reads it: no frame shows it, so none is asked for.
  std::lock_guard lock(mu);
  backups.clear();
  for (const std::string& l : lines) backups += (backups.empty() ? "" : "\n") + l;
}

void Host::SetServerCheck(bool ok, std::string_view line, std::string_view details) {
  {
    std::lock_guard lock(mu);
    check = line;
    checkOK = ok;
    checkDetails = ok ? std::string_view{} : details;
  }
  invalidate();
}

void Host::Warn(std::string_view text) {
  {
    std::lock_guard lock(mu);
    warn = text;
  }
  invalidate();
}

void Host::MarkOpened(std::string_view id) {
  {
    std::lock_guard lock(mu);
    opened[std::string(id)] = true;
  }
  invalidate();
}

void Host::openLicense() {
  {
    std::lock_guard lock(mu);
    licenseOpen = true;
  }
  invalidate();
}

void Host::closeLicense() {
  {
    std::lock_guard lock(mu);
    licenseOpen = false;
  }
  invalidate();
}

std::vector<std::string> Host::selectedIDs() const {
  std::vector<std::string> ids;
  for (const auto& r : rows) {
    // Found is tested too because a row keeps its tick when its application disappears.
    if (r->opt.Found && r->check.value) ids.push_back(r->opt.ID);
  }
  return ids;
}

std::string Host::details() const {
  std::string out;
  const auto add = [&out](std::string_view part) {
    if (part.empty()) return;
    if (!out.empty()) out += "\n\n";
    out += part;
  };
  const std::string_view failedCheck = checkOK ? std::string_view{} : checkDetails;
  if (phase == phaseError) {
    add(err);
    add(failedCheck);
  } else if (phase == phaseNode && node == nodeFailed) {
    add(nodeErr);
    add(hintDetails);
  } else if (phase == phaseDone) {
    add(hintDetails);
    add(failedCheck);
  }
  if (!out.empty()) add(backups);
  if (!out.empty() && !logFile.empty()) add("Log: " + logFile);
  return out;
}

bool Host::hasMissing() const {
  return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return !r->opt.Found; });
}

}  // namespace quorvex::ui
