// Helpers shared by the Windows backend files (never included elsewhere): COM set-up per
// thread, HRESULTs as Errors, system DLLs from System32, and the clipboard. Text crosses to UTF-16
// through base's Widen.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace quorvex::toolkit::win {

template <typename T>
using ComPtr = Microsoft::WRL::ComPtr<T>;

// Makes sure COM is initialised on the calling thread (once per thread; a thread that
// already chose its own apartment keeps it).
void EnsureCom();

// "context: <system message> (0xXXXXXXXX)".
Error HrError(std::string_view context, HRESULT hr);

// The function NAME of the system DLL DLL, loaded from System32 and nowhere else. Direct2D,
// DirectWrite and WIC are not KnownDLLs: imported the usual way, Windows would look for them
// beside the exe first, where a download can have left a DLL of that name. The DLL stays
// loaded for the life of the process. An HRESULT from the Win32 error when either is missing.
HRESULT SystemProcAddress(const wchar_t* dll, const char* name, FARPROC* out);

template <typename Fn>
HRESULT SystemProc(const wchar_t* dll, const char* name, Fn* out) {
  FARPROC p = nullptr;
  const HRESULT hr = SystemProcAddress(dll, name, &p);
  // Through void(*)(), the one function type GCC lets any other be cast from without a warning.
  *out = SUCCEEDED(hr) ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p)) : nullptr;
  return hr;
}

// A new WIC imaging factory, made by System32's windowscodecs.dll itself rather than through
// the registry (see SystemProcAddress). The calling thread must have COM (EnsureCom).
HRESULT CreateWicFactory(REFIID iid, void** out);

// Puts the text on the clipboard as CF_UNICODETEXT, owned by the window (clipboard_win32.cpp).
Error SetClipboardText(HWND owner, std::string_view utf8);

}  // namespace quorvex::toolkit::win
