// Helpers shared by the Windows backend files (never included elsewhere): COM set-up per
// thread, HRESULTs as Errors, and the clipboard. Text crosses to UTF-16 through base's Widen.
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

// Puts the text on the clipboard as CF_UNICODETEXT, owned by the window (clipboard_win32.cpp).
Error SetClipboardText(HWND owner, std::string_view utf8);

}  // namespace quorvex::toolkit::win
