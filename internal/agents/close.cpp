#include "internal/agents/close.h"

#include <thread>

#include "internal/agents/agents.h"
#include "internal/agents/close_internal.h"

namespace quorvex::agents {

Closed Close(const std::vector<std::string>& ids, CloseWait wait) {
  return closeGUI(Specs(ids), wait);
}

Closed waitAfterAsking(int asked, CloseWait wait, std::chrono::milliseconds limit,
                       const std::function<bool()>& allGone) {
  Closed c;
  c.windows = asked;
  if (wait == CloseWait::kFixed) {
    std::this_thread::sleep_for(limit);
    c.waited = limit;
    return c;
  }
  if (asked == 0) return c;
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  for (;;) {
    c.gone = allGone();
    const auto spent = clock::now() - start;
    if (c.gone || spent >= limit) {
      c.waited = std::chrono::duration_cast<std::chrono::milliseconds>(spent);
      return c;
    }
    std::this_thread::sleep_for(
        std::min<clock::duration>(std::chrono::milliseconds(20), limit - spent));
  }
}

std::string describe(const Closed& c) {
  const std::string asked = c.windows == 0   ? "no window"
                            : c.windows == 1 ? "1 window"
                                             : std::to_string(c.windows) + " windows";
  std::string text = "asked " + asked + " to close: ";
  if (c.waited.count() == 0 && !c.gone) return text + "no wait";
  text += "waited " + std::to_string(c.waited.count()) + " ms";
  if (c.gone) text += ", until their apps were gone";
  return text;
}

}  // namespace quorvex::agents
