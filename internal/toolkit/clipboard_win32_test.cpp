// The Windows clipboard: what "Copy details" puts there is what another program pastes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "internal/base/utf.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit::win {
namespace {

// Reads the clipboard back for comparison. Failures come back as bracketed text, so a mismatch
// prints the cause.
std::wstring ClipboardText() {
  if (!OpenClipboard(nullptr)) return L"(cannot open the clipboard)";
  std::wstring text = L"(no text on the clipboard)";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      // Copied while the block is locked, as the pointer is good only until the unlock. The
      // clipboard owns the handle, so it is not freed here.
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

TEST(Clipboard, TextArrivesWholeWithWindowsLineEnds) {
  struct Case {
    const char* utf8;
    const wchar_t* pasted;
  };
  const Case cases[] = {
      {"The MCP server did not start: Zo\u00eb \u03a9mega \u65e5\u672c \U0001F600",
       L"The MCP server did not start: Zo\u00eb \u03a9mega \u65e5\u672c \U0001F600"},
      {"first\nsecond\r\nthird\n", L"first\r\nsecond\r\nthird\r\n"},
      {"", L""},
  };
  // A lone LF gains a CR while the existing CR LF stays single; the empty string must still arrive
  // as text.
  for (const Case& c : cases) {
    ASSERT_TRUE(SetClipboardText(nullptr, c.utf8).ok()) << c.utf8;
    EXPECT_EQ(ClipboardText(), c.pasted) << c.utf8;
  }
}

}  // namespace
}  // namespace quorvex::toolkit::win
