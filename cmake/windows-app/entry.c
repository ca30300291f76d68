/* The entry point of every shipped Windows program (qx_windows_app): the first code of the
 * process, before the C runtime starts and before any constructor runs. It narrows where
 * Windows looks for a DLL that is loaded by name to System32 alone, so that neither our code
 * nor a system DLL loading another on our behalf can pick up a DLL of the same name lying
 * beside the exe (a Downloads folder) or in the current folder. The exe imports only
 * KnownDLLs, which Windows loads from System32 before this runs; everything else is loaded
 * after it. Then the C runtime's own entry for a GUI program takes over. */
#include <windows.h>

int WinMainCRTStartup(void);
int qx_entry(void);

int qx_entry(void) {
  /* Present since Windows 8; on the Windows 10 and 11 the manifest names it cannot fail.
   * Were it ever to, the DLLs we load ourselves still come from System32 (LoadLibraryExW with
   * LOAD_LIBRARY_SEARCH_SYSTEM32), so the program goes on. */
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return WinMainCRTStartup();
}
