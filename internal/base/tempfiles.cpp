#include "internal/base/tempfiles.h"

#include <errno.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "internal/base/tempfiles_internal.h"

namespace quorvex::tempfiles {
namespace {

// The slot states of the header's design.
// kMoving: live, with a call under way that puts the file in its target's place.
enum : int { kFree, kFilling, kCreating, kLive, kMoving, kRemoving };

struct Slot {
  std::atomic<int> state{kFree};
  alignas(8) unsigned char path[kPathBytes];
};

// Plain lock-free atomics: a signal handler must never find a lock held.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Constant-initialised, so a handler may run before any constructor.
Slot slots[kSlots];
std::atomic<bool> ending{false};

// A create call on a responsive disk takes microseconds; one hanging on a dead network
// folder must not keep the process from ending.
constexpr auto kCreateWait = std::chrono::seconds(2);

Error endingError() {
  return Error("the program is ending", ECANCELED);
}

}  // namespace

Entry& Entry::operator=(Entry&& o) noexcept {
  if (this != &o) {
    Release();
    slot_ = o.slot_;
    o.slot_ = -1;
  }
  return *this;
}

Error Entry::Begin(const std::string& path) {
  Release();
  if (ending.load()) return endingError();
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots[i];
    int expected = kFree;
    if (!s.state.compare_exchange_strong(expected, kFilling)) continue;
    if (!detail::storePath(path, s.path)) {
      s.state.store(kFree);
      return Error();
    }
    s.state.store(kCreating);
    // Published before this check, and a remover marks the end before it looks at the
    // slots: either the mark is seen here and nothing is created, or the remover finds the
    // slot creating or live.
    if (ending.load()) {
      int creating = kCreating;
      s.state.compare_exchange_strong(creating, kFree);  // else a remover has it
      return endingError();
    }
    slot_ = i;
    return Error();
  }
  return Error();
}

void Entry::Created() {
  if (slot_ < 0) return;
  int creating = kCreating;
  slots[slot_].state.compare_exchange_strong(creating, kLive);
}

void Entry::Moving() {
  if (slot_ < 0) return;
  int live = kLive;
  slots[slot_].state.compare_exchange_strong(live, kMoving);  // else a remover has it
}

void Entry::Settled() {
  if (slot_ < 0) return;
  int moving = kMoving;
  slots[slot_].state.compare_exchange_strong(moving, kLive);
}

void Entry::Release() {
  if (slot_ < 0) return;
  Slot& s = slots[slot_];
  slot_ = -1;
  // Only the owner moves a slot out of creating, live or moving, except a remover taking it.
  for (int from : {kLive, kCreating, kMoving}) {
    int st = from;
    if (s.state.compare_exchange_strong(st, kFree)) return;
  }
}

void RemoveAll() {
  ending.store(true);
  const auto deadline = std::chrono::steady_clock::now() + kCreateWait;
  for (Slot& s : slots) {
    int st = s.state.load();
    while ((st == kFilling || st == kCreating || st == kMoving) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      st = s.state.load();
    }
    // A failed swap reloads st: the owner may have moved the slot on (creating to live, live
    // to moving, or released it) or another remover took it. A slot still moving is left:
    // its file may hold the only copy of the new content while the target is missing, and a
    // stray file beats lost data.
    while (st == kCreating || st == kLive) {
      if (s.state.compare_exchange_strong(st, kRemoving)) {
        detail::removeStored(s.path);
        break;
      }
    }
  }
}

namespace detail {

void removeAllNow() {
  ending.store(true);
  for (Slot& s : slots) {
    int st = s.state.load();
    while (st == kCreating || st == kLive) {
      if (s.state.compare_exchange_strong(st, kRemoving)) {
        removeStored(s.path);
        break;
      }
    }
  }
}

}  // namespace detail
}  // namespace quorvex::tempfiles
