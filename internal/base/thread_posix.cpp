#include <thread>

#include "internal/base/thread.h"

namespace quorvex {

void StartDetached(std::function<void()> f) {
  std::thread(std::move(f)).detach();
}

}  // namespace quorvex
