// A child on three named pipes whose ends of ours are overlapped, so every wait can have a
// deadline and watch stderr at the same time. The child runs in a job object of its own:
// ending the job ends everything it started, and closing our handle on it does the same if
// nobody ended it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "internal/base/win32.h"
#include "internal/run/piped.h"
#include "internal/run/proc_windows.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

using Clock = Piped::Clock;
constexpr DWORD kBuffer = 64 * 1024;
constexpr std::chrono::seconds kDrainLimit{2};

// One overlapped read kept in flight on a pipe of ours. Its buffer and OVERLAPPED must stay
// in place until the read has finished, so a read that outlives a deadline stays pending
// here and the next wait picks it up.
struct Reader {
  UniqueHandle pipe;
  UniqueHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED ov{};
  char buf[kBuffer];
  bool pending = false;

  // Starts a read unless one is in flight; false once the pipe has ended (it is closed).
  bool Arm() {
    if (!pipe.valid()) return false;
    if (pending) return true;
    ov = OVERLAPPED{};
    ov.hEvent = event.get();
    if (!ReadFile(pipe.get(), buf, kBuffer, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING) {
      pipe.reset();
      return false;
    }
    pending = true;
    return true;
  }
  // Takes a finished read into out (at most keep bytes in total); false once the pipe ended.
  bool Take(std::string& out, size_t keep) {
    DWORD n = 0;
    pending = false;
    if (!GetOverlappedResult(pipe.get(), &ov, &n, FALSE)) {
      pipe.reset();
      return false;
    }
    const size_t room = keep > out.size() ? keep - out.size() : 0;
    out.append(buf, std::min<size_t>(room, n));
    return true;
  }
  // Cancels a read in flight and waits until the system is done with the buffer.
  void Stop() {
    if (pending && pipe.valid()) {
      DWORD n = 0;
      CancelIoEx(pipe.get(), &ov);
      GetOverlappedResult(pipe.get(), &ov, &n, TRUE);
    }
    pending = false;
    pipe.reset();
  }
};

// A pipe between us and the child: ours overlapped, the child's end inheritable.
Error makePipe(bool inbound, UniqueHandle* ours, UniqueHandle* theirs) {
  static std::atomic<unsigned> serial{0};
  const std::wstring name =
      L"\\\\.\\pipe\\quorvex-piped-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
      std::to_wstring(serial.fetch_add(1)) + L"-" + std::to_wstring(GetTickCount64());
  const DWORD access = (inbound ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) |
                       FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
  ours->reset(
      CreateNamedPipeW(name.c_str(), access,
                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                       1, kBuffer, kBuffer, 0, nullptr));
  if (!ours->valid()) return LastError("pipe");
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  theirs->reset(CreateFileW(name.c_str(), inbound ? GENERIC_WRITE : GENERIC_READ, 0, &sa,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!theirs->valid()) return LastError("pipe");
  return Error();
}

DWORD msUntil(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<DWORD>(std::min<decltype(ms)>(ms, 60'000));
}

// Takes the rest of stderr. The wait above ends as soon as the process has exited, which may
// be before what it wrote last has been read: a read may have finished unseen, and more may
// wait in the pipe. Everything that could write to the pipe was in the job and is gone, so
// the pipe ends at once; the limit only guards against a writer that escaped the job.
void drainErr(Reader& err, std::string& into, Clock::time_point deadline) {
  while (err.Arm()) {
    if (WaitForSingleObject(err.event.get(), msUntil(deadline)) != WAIT_OBJECT_0) return;
    ResetEvent(err.event.get());
    if (!err.Take(into, Piped::kErrKeep)) return;
  }
}

}  // namespace

struct PipedProc {
  ~PipedProc() {
    if (job.valid() && !ended) TerminateJobObject(job.get(), 1);
    out.Stop();
    err.Stop();
  }

  UniqueHandle process;
  UniqueHandle job;  // kill-on-close: our handle going away ends the tree too
  DWORD pid = 0;
  UniqueHandle in;
  UniqueHandle write_event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  Reader out, err;
  bool ended = false;
};

Piped::Piped() = default;
Piped::~Piped() = default;
Piped::Piped(Piped&&) noexcept = default;
Piped& Piped::operator=(Piped&&) noexcept = default;

int Piped::pid() const {
  return proc_ ? static_cast<int>(proc_->pid) : 0;
}

Error Piped::Start(Cmd& cmd) {
  if (proc_) return Error("exec: already started");
  if (Error e = cmd.resolve()) return e;
  auto p = std::make_unique<PipedProc>();
  UniqueHandle child_in, child_out, child_err;
  if (Error e = makePipe(false, &p->in, &child_in)) return e;
  if (Error e = makePipe(true, &p->out.pipe, &child_out)) return e;
  if (Error e = makePipe(true, &p->err.pipe, &child_err)) return e;
  if (!p->write_event.valid() || !p->out.event.valid() || !p->err.event.valid()) {
    return LastError("pipe");
  }

  p->job.reset(CreateJobObjectW(nullptr, nullptr));
  if (!p->job.valid()) return LastError("job object");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(p->job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return LastError("job object");
  }

  cmd.flags |= kCreateNewProcessGroup;
  // Suspended until it is in the job, so nothing it starts can escape the job.
  const uint32_t flags = cmd.flags;
  cmd.flags |= CREATE_SUSPENDED;
  StdHandles std;
  std.in = child_in.get();
  std.out = child_out.get();
  std.err = child_err.get();
  PROCESS_INFORMATION pi{};
  Error started = createProcess(cmd, cmd.path_, std, &pi);
  cmd.flags = flags;
  if (started) return started;
  UniqueHandle thread(pi.hThread);
  p->process.reset(pi.hProcess);
  p->pid = pi.dwProcessId;
  if (!AssignProcessToJobObject(p->job.get(), p->process.get())) {
    Error e = LastError("job object");
    TerminateProcess(p->process.get(), 1);
    return e;
  }
  ResumeThread(thread.get());
  proc_ = std::move(p);
  return Error();
}

Error Piped::Write(std::string_view data, Clock::time_point deadline) {
  if (!proc_) return Error("write to child: not started");
  PipedProc& p = *proc_;
  if (!p.in.valid()) return Error("write to child: input closed");
  while (!data.empty()) {
    OVERLAPPED ov{};
    ResetEvent(p.write_event.get());
    ov.hEvent = p.write_event.get();
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), kBuffer));
    if (!WriteFile(p.in.get(), data.data(), chunk, nullptr, &ov) &&
        GetLastError() != ERROR_IO_PENDING) {
      return Win32Error(GetLastError(), "write to child");
    }
    // Waits for the write, taking what the child says on stderr meanwhile.
    for (;;) {
      const bool reading = p.err.Arm();
      HANDLE waits[2] = {p.write_event.get(), p.err.event.get()};
      const DWORD w = WaitForMultipleObjects(reading ? 2 : 1, waits, FALSE, msUntil(deadline));
      if (w == WAIT_OBJECT_0 + 1) {
        ResetEvent(p.err.event.get());
        p.err.Take(err_, kErrKeep);
        continue;
      }
      DWORD n = 0;
      if (w == WAIT_OBJECT_0) {
        if (!GetOverlappedResult(p.in.get(), &ov, &n, FALSE)) {
          return Win32Error(GetLastError(), "write to child");
        }
        data.remove_prefix(n);
        break;
      }
      CancelIoEx(p.in.get(), &ov);
      GetOverlappedResult(p.in.get(), &ov, &n, TRUE);
      if (w == WAIT_TIMEOUT) return Error("timed out writing to the child");
      return LastError("wait");
    }
  }
  return Error();
}

void Piped::CloseInput() {
  if (proc_) proc_->in.reset();
}

Result<Piped::Got> Piped::Read(std::string& out, Clock::time_point deadline) {
  if (!proc_) return {Got::kEnd, Error("read from child: not started")};
  PipedProc& p = *proc_;
  for (;;) {
    if (!p.out.Arm()) return {Got::kEnd, Error()};
    const bool errs = p.err.Arm();
    HANDLE waits[2] = {p.out.event.get(), p.err.event.get()};
    const DWORD w = WaitForMultipleObjects(errs ? 2 : 1, waits, FALSE, msUntil(deadline));
    if (w == WAIT_OBJECT_0) {
      ResetEvent(p.out.event.get());
      const size_t before = out.size();
      if (!p.out.Take(out, std::string::npos)) return {Got::kEnd, Error()};
      if (out.size() > before) return {Got::kData, Error()};
      continue;
    }
    if (w == WAIT_OBJECT_0 + 1) {
      ResetEvent(p.err.event.get());
      p.err.Take(err_, kErrKeep);
      continue;
    }
    if (w == WAIT_TIMEOUT) return {Got::kTimeout, Error()};
    return {Got::kTimeout, LastError("wait")};
  }
}

Error Piped::End(std::chrono::milliseconds grace) {
  if (ended_) return end_;
  if (!proc_) return Error("exec: not started");
  PipedProc& p = *proc_;
  p.in.reset();
  const auto deadline = Clock::now() + grace;
  std::string discard;
  for (;;) {
    // Its output is still read (and dropped) so that a child blocked on a full pipe can
    // reach its exit.
    HANDLE waits[3] = {p.process.get(), nullptr, nullptr};
    DWORD count = 1;
    if (p.out.Arm()) waits[count++] = p.out.event.get();
    const DWORD err_at = count;
    if (p.err.Arm()) waits[count++] = p.err.event.get();
    const DWORD w = WaitForMultipleObjects(count, waits, FALSE, msUntil(deadline));
    if (w == WAIT_OBJECT_0 || w == WAIT_TIMEOUT || w == WAIT_FAILED) break;
    if (w == WAIT_OBJECT_0 + err_at && err_at < count) {
      ResetEvent(p.err.event.get());
      p.err.Take(err_, kErrKeep);
    } else {
      ResetEvent(p.out.event.get());
      discard.clear();
      p.out.Take(discard, 0);
    }
  }
  // What it started may still run, whether or not it left by itself.
  TerminateJobObject(p.job.get(), 1);
  WaitForSingleObject(p.process.get(), INFINITE);
  DWORD code = 0;
  const BOOL got = GetExitCodeProcess(p.process.get(), &code);
  p.ended = true;
  p.out.Stop();
  drainErr(p.err, err_, Clock::now() + kDrainLimit);
  p.err.Stop();
  ended_ = true;
  if (!got) {
    end_ = LastError("wait");
  } else {
    end_ = code == 0 ? Error() : Error(exitStatusText(code));
  }
  return end_;
}

}  // namespace quorvex::run
