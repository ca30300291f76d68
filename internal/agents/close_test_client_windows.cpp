// A tiny Win32 program for the close test: shows one top-level window, keeps a second one
// hidden, and exits when the shown one is asked to close. Every close request it gets is
// appended to LOG ("visible" or "hidden"); READY is created once the shown window is up.
// Exit status 3 when no window can be made (no display).
//
// usage: close_test_client READY LOG
#include <windows.h>

#include <string>

namespace {

HWND g_visible = nullptr;
std::wstring g_log;

void appendLine(const char* line) {
  HANDLE f = CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = std::string(line) + "\n";
  DWORD wrote = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
  CloseHandle(f);
}

LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    appendLine(w == g_visible ? "visible" : "hidden");
    if (w == g_visible) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  g_log = argv[2];
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QxCloseTestClient";
  if (RegisterClassW(&wc) == 0) return 3;
  HWND hidden = CreateWindowExW(0, wc.lpszClassName, L"hidden", WS_OVERLAPPEDWINDOW, 0, 0, 120, 80,
                                nullptr, nullptr, wc.hInstance, nullptr);
  g_visible = CreateWindowExW(0, wc.lpszClassName, L"visible", WS_OVERLAPPEDWINDOW, 0, 0, 120, 80,
                              nullptr, nullptr, wc.hInstance, nullptr);
  if (hidden == nullptr || g_visible == nullptr) return 3;
  ShowWindow(g_visible, SW_SHOWNORMAL);
  UpdateWindow(g_visible);
  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
