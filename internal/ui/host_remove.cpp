// The Host operations of the apps' states and of the removal dialog.
#include <algorithm>

#include "internal/ui/host.h"

namespace quorvex::ui {

void Host::SetLink(std::string_view id, LinkState state) {
  {
    std::lock_guard lock(mu);
    for (const auto& r : rows) {
      if (r->opt.ID == id) r->link = state;
    }
  }
  invalidate();
}

void Host::openRemove() {
  {
    std::lock_guard lock(mu);
    removeRows.clear();
    for (const auto& r : rows) {
      if (r->link != linkConnected && r->link != linkRepair) continue;
      auto rr = std::make_shared<removeRow>();
      rr->ID = r->opt.ID;
      rr->Name = r->opt.Name;
      rr->check.value = true;
      removeRows.push_back(std::move(rr));
    }
    removeOpen = !removeRows.empty();
  }
  invalidate();
}

void Host::closeRemove() {
  {
    std::lock_guard lock(mu);
    if (removing) return;  // its outcome is still to be shown
    removeOpen = false;
    removeRows.clear();
  }
  invalidate();
}

void Host::RemoveStarted() {
  {
    std::lock_guard lock(mu);
    removing = true;
  }
  invalidate();
}

void Host::SetRemoved(std::string_view id, bool ok, std::string_view text) {
  {
    std::lock_guard lock(mu);
    for (const auto& r : removeRows) {
      if (r->ID != id) continue;
      r->done = true;
      r->failed = !ok;
      r->outcome = !text.empty() ? std::string(text) : ok ? "Removed" : "Not removed";
    }
  }
  invalidate();
}

void Host::RemoveFinished() {
  {
    std::lock_guard lock(mu);
    removing = false;
  }
  invalidate();
}

bool Host::hasLinked() const {
  return std::any_of(rows.begin(), rows.end(), [](const auto& r) {
    return r->link == linkConnected || r->link == linkRepair;
  });
}

std::vector<std::string> Host::removeIDs() const {
  std::vector<std::string> ids;
  for (const auto& r : removeRows) {
    if (r->check.value && !r->done) ids.push_back(r->ID);
  }
  return ids;
}

}  // namespace quorvex::ui
