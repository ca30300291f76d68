#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "internal/base/tempfiles.h"
#include "internal/base/thread.h"
#include "internal/runlog/runlog.h"
#include "internal/ui/exit.h"

namespace quorvex::ui {
namespace {

using clock = std::chrono::steady_clock;

// A log line may wait this long for a writer on another thread; no more, the end comes first.
constexpr std::chrono::milliseconds kLogWait{200};

std::once_flag armed;
std::atomic<int64_t> beganNs{0};    // steady clock at BeginExit; 0 before
std::atomic<int> status{0};         // the status the end is heading for
std::atomic<bool> removing{false};  // osExit has begun removing the temporary files

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now().time_since_epoch())
      .count();
}

void logStep(std::string_view step) {
  std::string line = "exit: " + std::string(step);
  if (const int64_t began = beganNs.load(); began != 0) {
    line += " (+" + std::to_string((nowNs() - began) / 1000000) + " ms)";
  }
  runlog::LineWithin(line, kLogWait);
}

void watch(clock::time_point deadline) {
  std::this_thread::sleep_until(deadline);
  logStep("not ended within " + std::to_string(kExitBound.count()) +
          " ms: ending the process where it stands");
  // Stuck before the removal (in the window system, say), the files are removed here; a
  // removal that is itself what waits is not waited for twice.
  if (!removing.exchange(true)) tempfiles::RemoveAll();
  endNow(status.load());
}

}  // namespace

void BeginExit(std::string_view why) {
  bool first = false;
  std::call_once(armed, [&] {
    first = true;
    const int64_t began = nowNs();
    beganNs.store(began);
    logStep(why);
    const clock::time_point deadline =
        clock::time_point(std::chrono::nanoseconds(began)) + kExitBound;
    try {
      StartDetached([deadline] { watch(deadline); });
    } catch (const std::system_error& e) {
      logStep(std::string("no watchdog: ") + e.what());
    }
  });
  if (!first) logStep(why);
}

void ExitStep(std::string_view step) {
  logStep(step);
}

void osExit(int code) {
  status.store(code);
  logStep("removing temporary files");
  if (!removing.exchange(true)) tempfiles::RemoveAll();
  logStep("ending the process with status " + std::to_string(code));
  endNow(code);
}

}  // namespace quorvex::ui
