#include <pthread.h>

#include <memory>
#include <system_error>

#include "internal/base/thread.h"

namespace quorvex {

namespace {

// An exception that escapes ends the process, as it would from a std::thread.
void* run(void* arg) noexcept {
  std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(arg));
  (*f)();
  return nullptr;
}

}  // namespace

// A pthread created detached: the thread hands its own record back as it ends, and nobody
// else touches it. (A thread of the C runtime's own, from _beginthreadex, was tried: the
// pthread layer then frees the record it makes for such a thread in the thread's exit, and
// now and then left its key lock taken, so that the process hung in exit.)
void StartDetached(std::function<void()> f) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0)
    throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto owned = std::make_unique<std::function<void()>>(std::move(f));
  pthread_t t;
  const int rc = pthread_create(&t, &attr, run, owned.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "pthread_create");
  owned.release();  // the thread owns it now
}

}  // namespace quorvex
