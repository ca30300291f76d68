// qx-smoke-min-size TITLE: shrinks the top-level window titled TITLE to nothing, as a user
// dragging its border would, prints the client size it kept ("WIDTH HEIGHT") and puts its old
// size back: the window's minimum size as the system enforces it, seen from outside. Exit
// status 1 when no such window exists.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: qx-smoke-min-size TITLE\n", stderr);
    return 2;
  }
  HWND hwnd = FindWindowW(nullptr, argv[1]);
  if (hwnd == nullptr) {
    std::fputs("qx-smoke-min-size: no such window\n", stderr);
    return 1;
  }
  RECT before{};
  GetWindowRect(hwnd, &before);
  constexpr UINT kFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(hwnd, nullptr, 0, 0, 1, 1, kFlags);
  RECT client{};
  GetClientRect(hwnd, &client);
  SetWindowPos(hwnd, nullptr, 0, 0, before.right - before.left, before.bottom - before.top, kFlags);
  std::printf("%ld %ld\n", client.right - client.left, client.bottom - client.top);
  return 0;
}
