/* A stand-in for a DLL that someone else dropped beside the exe (in a Downloads folder, say)
 * under the name of a system DLL. When a process loads it, it leaves NAME.dll.loaded next to
 * itself; the planted-DLL check in wine_smoke_test.sh looks for such files. It exports the
 * entry points our programs and the system's own DLLs look up by name in the real DLLs, so
 * that a program importing one of them still gets as far as running this DllMain; each
 * fails with E_FAIL. */
#include <windows.h>
#include <wchar.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved);
HRESULT WINAPI qx_planted_stub(void);

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    static const wchar_t suffix[] = L".loaded";
    wchar_t path[MAX_PATH + sizeof suffix / sizeof suffix[0]];
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      wcscpy(path + n, suffix);
      HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             NULL);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
  return TRUE;
}

HRESULT WINAPI qx_planted_stub(void) {
  return E_FAIL;
}
