// The Windows clipboard: UTF-16 text in a movable global block, handed to the system, which
// owns it once SetClipboardData succeeds.
#include <windows.h>

#include <cstring>

#include "internal/base/utf.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit::win {
namespace {

Error lastError(const char* context) {
  return HrError(context, HRESULT_FROM_WIN32(GetLastError()));
}

// Closes the clipboard on every path once it was opened.
struct OpenClipboardGuard {
  ~OpenClipboardGuard() { CloseClipboard(); }
};

// Windows programs end a line of clipboard text with CR LF; a bare LF pastes as one long line
// into many of them.
std::wstring WithCrLf(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
    out += text[i];
  }
  return out;
}

}  // namespace

Error SetClipboardText(HWND owner, std::string_view utf8) {
  const std::wstring text = WithCrLf(Widen(utf8));
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // Another program may hold the clipboard for a moment; a few short tries ride that out.
  bool opened = false;
  for (int i = 0; i < 5 && !(opened = OpenClipboard(owner) != 0); ++i) Sleep(10);
  if (!opened) return lastError("open clipboard");
  OpenClipboardGuard guard;
  if (!EmptyClipboard()) return lastError("empty clipboard");
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return lastError("allocate clipboard text");
  void* p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return lastError("allocate clipboard text");
  }
  std::memcpy(p, text.c_str(), bytes);
  GlobalUnlock(block);
  if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
    Error e = lastError("set clipboard");
    GlobalFree(block);
    return e;
  }
  return Error();
}

}  // namespace quorvex::toolkit::win
