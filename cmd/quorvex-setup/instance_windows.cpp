#include <windows.h>

#include "cmd/quorvex-setup/instance.h"

namespace quorvex::workflow {

bool TakeInstanceLock() {
  // Held until the process ends; "Local\" keeps it to the user's session.
  HANDLE m = CreateMutexW(nullptr, FALSE, L"Local\\Quorvex Setup");
  if (m == nullptr) return GetLastError() != ERROR_ACCESS_DENIED;
  return GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace quorvex::workflow
