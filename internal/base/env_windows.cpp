#include <windows.h>

#include "internal/base/env.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"

// Windows keeps the process environment itself and serialises every access to it, so these
// calls are atomic without a lock of ours. The C runtime's copy (getenv, _putenv) is a
// separate snapshot that the system calls do not update: it is never used.

namespace quorvex::env {
namespace {

// The value, or nothing when the variable is unset.
bool read(std::string_view name, std::string* out) {
  const std::wstring key = Widen(name);
  std::wstring buf(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(key.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) {
      // 0 is also the length of a variable set to "".
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      if (out) out->clear();
      return true;
    }
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.assign(n, L'\0');  // n counts the terminating zero when the buffer was too small
  }
  if (out) *out = Narrow(buf);
  return true;
}

}  // namespace

std::string Get(std::string_view name) {
  std::string v;
  return read(name, &v) ? v : std::string();
}

bool Has(std::string_view name) {
  return read(name, nullptr);
}

Error Set(std::string_view name, std::string_view value) {
  const std::wstring key = Widen(name), val = Widen(value);
  if (!SetEnvironmentVariableW(key.c_str(), val.c_str())) {
    return LastError("SetEnvironmentVariable " + std::string(name));
  }
  return Error();
}

void Unset(std::string_view name) {
  const std::wstring key = Widen(name);
  SetEnvironmentVariableW(key.c_str(), nullptr);
}

std::vector<std::string> Snapshot() {
  std::vector<std::string> out;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return out;
  for (const wchar_t* p = block; *p != L'\0';) {
    std::wstring_view entry(p);
    out.push_back(Narrow(entry));
    p += entry.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return out;
}

}  // namespace quorvex::env
