// Threads that nobody joins.
//
// On Windows std::thread::detach is not safe: the thread library of the Windows build
// (winpthreads, inside every exe) hands a thread's record back to its pool from
// pthread_detach when the thread has already returned, while that thread's exit is still
// tearing the same record down. The next thread started gets the record and, now and then,
// never runs its function (found under load: about one hook in two hundred). A thread
// that is born detached has no such hand-over; every thread of ours that is not joined
// starts here.
#pragma once

#include <functional>

namespace quorvex {

// Runs f on a new thread that is never joined. Throws std::system_error when the system
// refuses a thread, as std::thread's constructor does.
void StartDetached(std::function<void()> f);

}  // namespace quorvex
