#include "cmd/quorvex-setup/manage.h"

#include <algorithm>

#include "internal/runlog/backup.h"
#include "internal/runlog/runlog.h"

namespace quorvex::workflow {
namespace {

using agents::Link;

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

std::string word(Link link) {
  switch (link) {
    case Link::kConnected:
      return "connected";
    case Link::kRepair:
      return "needs repair";
    default:
      return "not connected";
  }
}

ui::LinkState linkState(Link link) {
  switch (link) {
    case Link::kConnected:
      return ui::linkConnected;
    case Link::kRepair:
      return ui::linkRepair;
    default:
      return ui::linkNone;
  }
}

}  // namespace

void Workflow::onStates(ui::Host& h) {
  std::vector<std::string> ids;
  {
    std::lock_guard lock(h.mu);
    for (const auto& r : h.rows) {
      if (r->opt.Found) ids.push_back(r->opt.ID);
    }
  }
  for (const std::string& id : ids) {
    std::optional<agents::Spec> spec = ops_.ByID(id);
    if (!spec || !spec->Status) continue;
    const agents::AppState st = spec->Status();
    // A state that could not be read wholly is not claimed either way.
    h.SetLink(id, st.err && st.link == Link::kNotConnected ? ui::linkUnknown : linkState(st.link));
  }
}

void Workflow::onRemove(const ui::Selection& sel, ui::Host& h) {
  bool idle = false;
  if (!busy_.compare_exchange_strong(idle, true)) {
    for (const std::string& id : sel.IDs) {
      h.SetRemoved(id, false, "Not removed: the installer is busy");
    }
    h.RemoveFinished();
    return;
  }
  // The dialog's apps only: the others' tools need not be asked.
  const std::vector<AppStatus> status = ReadStatus(ops_, sel.IDs);
  const std::vector<Removal> done = RemoveApps(ops_, status, sel.IDs, [](const std::string&) {});
  for (const std::string& id : sel.IDs) {
    auto it = std::find_if(done.begin(), done.end(), [&](const Removal& r) { return r.id == id; });
    if (it == done.end()) {
      h.SetRemoved(id, true, "Nothing to remove");
    } else {
      h.SetRemoved(id, !it->err, it->err ? shortErr(it->err) : std::string());
    }
  }
  h.SetBackups(runlog::BackupLines());
  busy_.store(false);
  onStates(h);
  h.RemoveFinished();
}

std::vector<AppStatus> ReadStatus(const Ops& ops, const std::vector<std::string>& only) {
  ops.Refresh();
  std::vector<AppStatus> out;
  for (const agents::Found& f : ops.DetectAll()) {
    if (!only.empty() && std::find(only.begin(), only.end(), f.spec.ID) == only.end()) continue;
    AppStatus s{f.spec.ID, f.spec.Name, f.OK, {}};
    if (f.spec.Status) s.state = f.spec.Status();
    out.push_back(std::move(s));
  }
  return out;
}

std::string StatusLine(const AppStatus& s) {
  std::string line = s.name + ": ";
  const std::string read = s.state.read.empty() ? "" : " (" + joined(s.state.read) + ")";
  if (!s.found) {
    line += "not installed";
    if (s.state.link != Link::kNotConnected) line += ", but Quorvex is still in" + read;
    return line;
  }
  line += word(s.state.link) + read;
  if (s.state.err) line += "; could not read everything: " + shortErr(s.state.err);
  return line;
}

std::vector<Removal> RemoveApps(const Ops& ops, const std::vector<AppStatus>& status,
                                const std::vector<std::string>& ids, const Progress& progress) {
  std::vector<const AppStatus*> targets;
  for (const AppStatus& s : status) {
    bool wanted = ids.empty();
    for (const std::string& id : ids) wanted = wanted || id == s.id;
    if (wanted && s.state.link != Link::kNotConnected) targets.push_back(&s);
  }
  std::vector<Removal> out;
  if (targets.empty()) {
    runlog::Line("remove: nothing to remove");
    return out;
  }
  std::vector<std::string> targetIDs;
  for (const AppStatus* s : targets) targetIDs.push_back(s->id);
  runlog::Line("remove: " + joined(targetIDs));
  progress("Asking the apps to quit\u2026");
  ops.Close(targetIDs);
  for (const AppStatus* s : targets) {
    Removal r{s->id, s->name, {}};
    std::optional<agents::Spec> spec = ops.ByID(s->id);
    if (!spec || !spec->Remove) {
      r.err = Error(s->name + " cannot be changed by the installer");
    } else {
      runlog::ForApp app(s->id);
      r.err = spec->Remove(progress);
    }
    runlog::Line(s->name + (r.err ? ": not removed: " + r.err.text() : ": removed"));
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace quorvex::workflow
