#include "cmd/quorvex-setup/manage.h"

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

}  // namespace

std::vector<AppStatus> ReadStatus(const Ops& ops) {
  ops.Refresh();
  std::vector<AppStatus> out;
  for (const agents::Found& f : ops.DetectAll()) {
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
