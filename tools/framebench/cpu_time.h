// The process's CPU time (user and system, all threads), for the frame-cost tool.
#pragma once

namespace quorvex::framebench {

double ProcessCpuSeconds();

}  // namespace quorvex::framebench
