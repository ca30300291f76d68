// The Windows side of replaceFile, open to its tests: which failures mean that another
// program holds the file for a moment, what a failed replacement left behind, and stand-ins
// for the system calls that put new content in place.
#pragma once

#include <windows.h>

#include <chrono>

namespace quorvex::mcp::winfile {

// How long one write waits, all in all, for a file that another program holds open without
// letting it be replaced: virus scanners, the search indexer and sync clients do so for a
// moment. Then the write fails with the last error.
inline constexpr std::chrono::milliseconds kHeldWait{5000};

// Whether `code`, from opening, replacing or renaming over a file whose attributes are `attrs`
// (INVALID_FILE_ATTRIBUTES when it does not exist), may be another program holding the file
// for a moment, so that trying again shortly may succeed. A read-only file or a folder is
// refused for good.
bool heldForAMoment(DWORD code, DWORD attrs);

// What to do after ReplaceFileW(target, temporary, backup) returned `code` (0: success),
// judged from what is on disk rather than from the code alone.
enum class AfterReplace {
  kDone,    // the new content has the name; the backup holds the old and is removed
  kFailed,  // the target still has its name: nothing to mend, the temporary file goes
  kMend,    // the target's name is free and the old content has the backup name: the new
            // content takes the name, or else the old goes back
  kFinish,  // the target's name is free and the old content is nowhere we know: the new
            // content must take the name and is never removed
};
AfterReplace afterReplace(DWORD code, bool targetThere, bool backupThere);

// Tests: a shorter wait, and stand-ins for ReplaceFileW and MoveFileExW (nullptr: the
// system's own). Not meant to change while a write runs.
using ReplaceCall = BOOL (*)(const wchar_t* replaced, const wchar_t* replacement,
                             const wchar_t* backup);
using MoveCall = BOOL (*)(const wchar_t* from, const wchar_t* to);
void SetHeldWaitForTest(std::chrono::milliseconds wait);
void SetCallsForTest(ReplaceCall replace, MoveCall move);

}  // namespace quorvex::mcp::winfile
