#include "internal/agents/agents.h"

namespace quorvex::agents {

std::vector<Found> DetectAll() {
  std::vector<Found> out;
  for (Spec& s : All()) {
    bool ok = s.Detect ? s.Detect() : false;
    out.push_back({std::move(s), ok});
  }
  return out;
}

std::optional<Spec> ByID(std::string_view id) {
  for (Spec& s : All()) {
    if (s.ID == id) return std::move(s);
  }
  return std::nullopt;
}

std::vector<Spec> Specs(const std::vector<std::string>& ids) {
  std::vector<Spec> out;
  for (const std::string& id : ids) {
    if (std::optional<Spec> s = ByID(id)) out.push_back(std::move(*s));
  }
  return out;
}

Error errNotFound(std::string_view name) {
  return Error(std::string(name) + " is not installed");
}

}  // namespace quorvex::agents
