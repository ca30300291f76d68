// The Windows side of a started command, shared by the files that start, wait for and kill
// it.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <string_view>

#include "internal/base/win32.h"
#include "internal/run/run.h"

namespace quorvex::run {

// A started child. The process handle stays open as long as this lives, so its id cannot
// pass to another process while KillTree may still use it.
struct Proc {
  UniqueHandle process;
  DWORD pid = 0;
  UniqueHandle pipe;  // our (overlapped) end of the capture pipe, if any
  std::mutex mu;
  bool exited = false;  // Wait has seen the exit; set under mu
  bool waited = false;
};

// Where the child's three standard handles go; null means the null device.
struct StdHandles {
  HANDLE out = nullptr;
  HANDLE err = nullptr;
  HANDLE in = nullptr;
};

// Creates the child of a prepared (resolved) command: .cmd and .bat files through cmd.exe
// with a command line built for it, everything else directly; stdin from the null device
// unless std.in is given;
// only the given handles (and the null device) inherited, through the attribute list, so
// that children started by other threads at the same moment inherit nothing of ours.
Error createProcess(const Cmd& cmd, const std::string& path, StdHandles std,
                    PROCESS_INFORMATION* pi);

}  // namespace quorvex::run
