/*
 * Takes one getrusage reading for the process and adds its two times as seconds.
 */
#include <sys/resource.h>

#include "tools/framebench/cpu_time.h"

namespace quorvex::framebench {

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // 2 s and 500000 us give 2.5.
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

}  // namespace quorvex::framebench
