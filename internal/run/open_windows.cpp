// Opening targets through the Windows shell: explorer.exe for shell: locations, the URL
// protocol handler of url.dll for links, ShellExecuteW as the last resort.
#include <windows.h>
// After windows.h, which it builds on.
#include <objbase.h>
#include <shellapi.h>

#include "internal/base/env.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {

std::string system32(std::string_view name) {
  const std::string root = env::Get("SystemRoot");
  if (root.empty()) return std::string(name);
  return pathx::Join({root, "System32", name});
}

Error startShellLocation(std::string_view target) {
  return startDetached(system32("explorer.exe"), {std::string(target)});
}

Error startURL(std::string_view url) {
  return startDetached(system32("rundll32.exe"), {"url.dll,FileProtocolHandler", std::string(url)});
}

Error shellExecute(std::string_view target) {
  const std::wstring file = Widen(target);
  // The shell may hand the target to extensions that need COM on the calling thread.
  const HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const HINSTANCE r =
      ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  Error err;
  if (reinterpret_cast<INT_PTR>(r) <= 32) err = LastError("open " + std::string(target));
  if (SUCCEEDED(co)) CoUninitialize();
  return err;
}

}  // namespace quorvex::run
