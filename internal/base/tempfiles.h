// The temporary files this process has in flight, so that ending the process removes them.
//
// A file that is replaced through a temporary file beside it (write, flush, rename over the
// target) leaves the temporary file behind when the process ends between creating and
// renaming it. Every such file is entered here before it is created and released once it has
// been renamed or removed; RemoveAll (the wizard's exit) and the handlers of
// InstallRemovalOnSignals (a command-line tool stopped with Ctrl-C or SIGTERM) remove what is
// still entered. Only an end the process cannot intercept (SIGKILL, power loss) may leave one.
// The target itself is never touched here: it keeps its old or its new content.
//
// Usage, around the call that creates the file:
//
//   tempfiles::Entry entry;
//   if (Error err = entry.Begin(path); err) return err;   // the process is ending
//   fd = open(path, O_CREAT | O_EXCL ...);                 // or CreateFileW(CREATE_NEW)
//   entry.Created();                                       // whether or not that worked
//   ... write, flush, rename (or remove the file) ...
//   entry.Release();                                       // or let the destructor do it
//
// Design. The removal must run inside a signal handler, so it may take no lock, allocate
// nothing and call only async-signal-safe functions. The registry is therefore a fixed array
// of slots, each a path held in the system's own form (bytes on POSIX, UTF-16 on Windows,
// converted when the entry begins, not at removal) and a lock-free atomic state:
//
//   free -> filling (path being copied in) -> creating (the create call may be under way)
//        -> live (the create call returned) <-> moving (being put in its target's place)
//        -> free (released)
//   creating or live -> removing (taken by a removal; the slot is never used again)
//
// A remover first marks the process as ending, then takes each creating or live slot with a
// compare-and-swap, so owner and remover never both act on a slot and a slot's path cannot
// change while it is read. Begin publishes its slot as creating and only then checks the
// ending mark (both sequentially consistent), so either the remover sees the slot or Begin
// sees the mark and creates nothing. RemoveAll, running on an ordinary thread, waits for
// create calls under way on other threads before it removes their files (else a file created
// just after the removal would outlive the process); a signal handler cannot wait (the
// interrupted thread may be the creator), so it removes creating slots at once: a handler
// runs only between system calls, so on the interrupted thread the create call has either
// returned or not yet begun.
//
// On Windows a file must be opened with FILE_SHARE_DELETE to be removable while it is open,
// and a removal waits up to a second for a file that a replace or rename holds without that
// sharing; the console control handler runs on a thread of its own and removes like RemoveAll.
// With every slot taken, or a path too long for a slot, the file is simply not tracked.
#pragma once

#include <string>

#include "internal/base/error.h"

namespace quorvex::tempfiles {

// How many temporary files may be tracked at once, and the longest path (in bytes of the
// system's own form, terminator included) a slot holds.
inline constexpr int kSlots = 16;
inline constexpr size_t kPathBytes = 8192;

// One temporary file's place in the registry, from just before its creation until it has been
// renamed away or removed. Move-only; destruction releases the place (never the file). Not
// for use by two threads at once.
class Entry {
 public:
  Entry() = default;
  ~Entry() { Release(); }
  Entry(Entry&& o) noexcept : slot_(o.slot_) { o.slot_ = -1; }
  Entry& operator=(Entry&& o) noexcept;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  // Enters `path`, a file about to be created; releases any earlier path first. Fails with
  // ECANCELED once the process has begun to end: then nothing may be created.
  Error Begin(const std::string& path);
  // The create call has returned, successfully or not.
  void Created();
  // A call that puts the file in its target's place is under way (Windows: ReplaceFileW is
  // several steps, and between them the target may be missing while this file holds the
  // new content): RemoveAll waits for Settled or Release, and never removes the file while
  // it is moving.
  void Moving();
  // The move is over; the file, if it is still there, is an ordinary entered file again.
  void Settled();
  // Leaves the registry: the file has been renamed over its target or removed.
  void Release();
  // Whether the path is tracked (false when no slot was free or the path did not fit).
  bool tracked() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// Removes every entered file and lets no new one begin; for the process's own end. Waits
// for create calls and moves under way on other threads (two seconds at most; a file still
// moving then is left). Not for signal handlers. Safe to call more than once and from
// several threads.
void RemoveAll();

// Makes the usual requests to end the process remove the entered files first: SIGINT,
// SIGTERM and SIGHUP on POSIX (a signal the process ignores stays ignored), after which the
// signal's own action ends the process, so the exit status still tells which signal it was;
// console control events (Ctrl-C, Ctrl-Break, closing the console, log-off, shutdown) on
// Windows, after which the default handling ends the process. For command-line tools; the
// wizard ends through its window instead.
Error InstallRemovalOnSignals();

}  // namespace quorvex::tempfiles
