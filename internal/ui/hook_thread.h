// Starting the threads the window's hooks run on.
//
// A thread the system refuses (std::system_error, as a loaded machine may give for a while)
// must not turn a button into one that does nothing: the start is tried again a few times,
// and a start that never succeeds is returned as an error for the caller to show.
#pragma once

#include <functional>

#include "internal/base/error.h"

namespace quorvex::ui {

// Starts f on a thread that is never joined; throws std::system_error when no thread can be
// made. The window's own is StartDetached; tests put a failing one in.
using ThreadStarter = std::function<void(std::function<void()> f)>;

// The starter the window uses.
void DetachedThread(std::function<void()> f);

// Starts f through start, trying again after a short pause while the system refuses
// (about half a second in all); the last refusal's error when it never started.
Error StartHookThread(const std::function<void()>& f, const ThreadStarter& start);

}  // namespace quorvex::ui
