// Starting and waiting for children with CreateProcessW. Output is captured through a named
// pipe whose read end is overlapped, so Wait can watch the pipe and the process at once.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/pathx/pathx.h"
#include "internal/run/cmdline.h"
#include "internal/run/proc_windows.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

constexpr DWORD kPipeBuffer = 64 * 1024;

// The attribute list of STARTUPINFOEXW, deleted on every path.
class AttributeList {
 public:
  explicit AttributeList(DWORD count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    buf_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buf_.data());
    if (InitializeProcThreadAttributeList(list, count, 0, &size)) list_ = list;
  }
  ~AttributeList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<unsigned char> buf_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// An inheritable handle on the null device, for reading and writing.
UniqueHandle openNul() {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                                  nullptr));
}

// A pipe of our own: the overlapped read end for us, an inheritable write end for the child.
Error capturePipe(UniqueHandle* read_end, UniqueHandle* write_end) {
  static std::atomic<unsigned> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\quorvex-run-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(serial.fetch_add(1)) + L"-" +
                            std::to_wstring(GetTickCount64());
  read_end->reset(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
      kPipeBuffer, 0, nullptr));
  if (!read_end->valid()) return LastError("pipe");
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  write_end->reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &sa, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!write_end->valid()) return LastError("pipe");
  return Error();
}

// cmd.exe, which runs .cmd and .bat files: from System32 when SystemRoot says where that is,
// else looked up on the search path.
Result<std::string> cmdExe() {
  const std::string path = system32("cmd.exe");
  if (path != "cmd.exe") return {path, Error()};
  return pathx::LookPath(path);
}

// An overlapped read and its buffer, which must stay in place until the read is finished.
struct PendingRead {
  OVERLAPPED ov{};
  char buf[kPipeBuffer];
};

// Reads what the pipe holds right now, without waiting for more.
void readAvailable(HANDLE pipe, HANDLE event, std::string& out) {
  for (;;) {
    DWORD avail = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr) || avail == 0) return;
    auto r = std::make_unique<PendingRead>();
    r->ov.hEvent = event;
    DWORD n = 0;
    if (!ReadFile(pipe, r->buf, std::min<DWORD>(avail, kPipeBuffer), nullptr, &r->ov) &&
        GetLastError() != ERROR_IO_PENDING) {
      return;
    }
    if (!GetOverlappedResult(pipe, &r->ov, &n, TRUE)) return;
    out.append(r->buf, n);
  }
}

// Reads the capture pipe until the child has exited (then takes what is buffered) or every
// writer has closed it. Not waiting for the end of the pipe after the child's exit keeps a
// background grandchild that inherited it from holding us up.
Error drain(Proc& p, std::string& out) {
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return LastError("read output");
  auto r = std::make_unique<PendingRead>();
  for (;;) {
    r->ov = OVERLAPPED{};
    r->ov.hEvent = event.get();
    DWORD n = 0;
    if (!ReadFile(p.pipe.get(), r->buf, kPipeBuffer, nullptr, &r->ov)) {
      const DWORD e = GetLastError();
      if (e == ERROR_BROKEN_PIPE) return Error();
      if (e != ERROR_IO_PENDING) return Win32Error(e, "read output");
    }
    HANDLE both[2] = {event.get(), p.process.get()};
    // The pipe comes first, so everything written before the exit is read before the exit
    // is noticed.
    const DWORD w = WaitForMultipleObjects(2, both, FALSE, INFINITE);
    if (w == WAIT_OBJECT_0) {
      if (!GetOverlappedResult(p.pipe.get(), &r->ov, &n, FALSE)) {
        const DWORD e = GetLastError();
        if (e == ERROR_BROKEN_PIPE) return Error();
        return Win32Error(e, "read output");
      }
      out.append(r->buf, n);
      continue;
    }
    CancelIoEx(p.pipe.get(), &r->ov);
    if (GetOverlappedResult(p.pipe.get(), &r->ov, &n, TRUE)) out.append(r->buf, n);
    if (w != WAIT_OBJECT_0 + 1) return LastError("wait");
    ResetEvent(event.get());
    readAvailable(p.pipe.get(), event.get(), out);
    return Error();
  }
}

}  // namespace

Error createProcess(const Cmd& cmd, const std::string& path, StdHandles std,
                    PROCESS_INFORMATION* pi) {
  std::string app = path;
  Result<std::string> line;
  if (isBatchFile(path)) {
    Result<std::string> shell = cmdExe();
    if (shell.err) return shell.err;
    app = shell.value;
    line = batchCommandLine(app, path, cmd.args);
  } else {
    line = commandLine(path, cmd.args);
  }
  if (line.err) return line.err;

  UniqueHandle nul = openNul();
  if (!nul.valid()) return LastError("open NUL");
  // Each handle once: the list refuses duplicates.
  std::vector<HANDLE> inherit = {nul.get()};
  HANDLE out = std.out != nullptr ? std.out : nul.get();
  HANDLE err = std.err != nullptr ? std.err : nul.get();
  HANDLE in = std.in != nullptr ? std.in : nul.get();
  for (HANDLE h : {out, err, in}) {
    if (std::find(inherit.begin(), inherit.end(), h) == inherit.end()) inherit.push_back(h);
  }
  AttributeList attrs(1);
  if (attrs.get() == nullptr) return LastError("fork/exec " + path);
  if (!UpdateProcThreadAttribute(attrs.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                 inherit.size() * sizeof(HANDLE), nullptr, nullptr)) {
    return LastError("fork/exec " + path);
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in;
  si.StartupInfo.hStdOutput = out;
  si.StartupInfo.hStdError = err;
  if (cmd.hide_window) {
    si.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
  }
  si.lpAttributeList = attrs.get();

  std::wstring wapp = Widen(app);
  std::wstring wline = Widen(line.value);
  std::wstring wenv = Widen(environmentBlock(cmd.env));
  const DWORD flags = cmd.flags | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
  if (!CreateProcessRetrying([&] {
        return CreateProcessW(wapp.c_str(), wline.data(), nullptr, nullptr, TRUE, flags,
                              wenv.data(), nullptr, &si.StartupInfo, pi);
      })) {
    return LastError("fork/exec " + path);
  }
  return Error();
}

Cmd::Cmd() = default;
Cmd::~Cmd() = default;
Cmd::Cmd(Cmd&&) noexcept = default;
Cmd& Cmd::operator=(Cmd&&) noexcept = default;

bool Cmd::started() const {
  return proc_ != nullptr;
}

int Cmd::pid() const {
  return proc_ ? static_cast<int>(proc_->pid) : 0;
}

Error Cmd::Start() {
  if (proc_) return Error("exec: already started");
  if (Error e = resolve()) return e;

  UniqueHandle read_end, write_end;
  if (out == Sink::kCapture || err == Sink::kCapture) {
    if (Error e = capturePipe(&read_end, &write_end)) return e;
  }
  StdHandles std;
  if (out == Sink::kCapture) std.out = write_end.get();
  if (err == Sink::kCapture) std.err = write_end.get();

  PROCESS_INFORMATION pi{};
  if (Error e = createProcess(*this, path_, std, &pi)) return e;
  CloseHandle(pi.hThread);
  write_end.reset();

  auto proc = std::make_unique<Proc>();
  proc->process.reset(pi.hProcess);
  proc->pid = pi.dwProcessId;
  proc->pipe = std::move(read_end);
  proc_ = std::move(proc);
  return Error();
}

Error Cmd::Wait() {
  if (!proc_) return Error("exec: not started");
  Proc& p = *proc_;
  if (p.waited) return Error("exec: Wait was already called");
  p.waited = true;
  Error io_err;
  if (p.pipe.valid()) {
    std::string raw;
    io_err = drain(p, raw);
    p.pipe.reset();
    output_ = DecodeToolOutput(raw);
  }
  if (WaitForSingleObject(p.process.get(), INFINITE) == WAIT_FAILED) return LastError("wait");
  DWORD code = 0;
  const BOOL got = GetExitCodeProcess(p.process.get(), &code);
  {
    std::lock_guard lock(p.mu);
    p.exited = true;
  }
  if (!got) return LastError("wait");
  if (code != 0) return Error(exitStatusText(code));
  return io_err;
}

}  // namespace quorvex::run
