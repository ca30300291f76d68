#include "internal/ui/hook_thread.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "internal/base/thread.h"

namespace quorvex::ui {

void DetachedThread(std::function<void()> f) {
  StartDetached(std::move(f));
}

Error StartHookThread(const std::function<void()>& f, const ThreadStarter& start) {
  constexpr int kTries = 6;  // pauses of 10, 20, 40, 80 and 160 ms between them
  Error last;
  for (int i = 0; i < kTries; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10 << (i - 1)));
    try {
      start(f);
      return {};
    } catch (const std::system_error& e) {
      last = Error(std::string("no thread could be started: ") + e.what(), e.code().value());
    }
  }
  return last;
}

}  // namespace quorvex::ui
