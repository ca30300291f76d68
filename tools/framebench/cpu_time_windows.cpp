/*
 * Adds the kernel and user times from GetProcessTimes, as seconds.
 */
#include <windows.h>

#include "tools/framebench/cpu_time.h"

namespace quorvex::framebench {

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  // A failed query reads as 0 seconds.
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  // Joins the two 32-bit halves first; 25,000,000 units give 2.5 s.
  auto s = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           1e7;  // 100 ns units
  };
  return s(kernel) + s(user);
}

}  // namespace quorvex::framebench
