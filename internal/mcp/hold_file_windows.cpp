// For the tests of the configuration-file writes: another program that holds a file open for
// a while, the way a virus scanner or a sync client does, without letting it be deleted or
// renamed over.
//
//   hold_file PATH MS   opens PATH for reading (others may only read it), prints "held" on
//                       stdout, keeps it open for MS milliseconds and exits 0; exits 2 when
//                       the file cannot be opened.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  HANDLE h = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "open: Win32 error %lu\n", GetLastError());
    return 2;
  }
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  CloseHandle(h);
  return 0;
}
