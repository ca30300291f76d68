// quorvex-framebench [FRAMES]: the steady cost of a frame (layout and rendering, caches
// warm) of representative screens at scale 1 and 2, then the CPU the real window uses while
// nothing changes. A small timer of our own, so the same tool runs in both builds (Google
// Benchmark has no Windows package here). Prints one line per case; never fails on figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "internal/toolkit/headless.h"
#include "internal/ui/theme.h"
#include "internal/ui/window.h"
#include "tools/framebench/cpu_time.h"
#include "tools/gallery/gallery.h"

namespace tk = quorvex::toolkit;
namespace ui = quorvex::ui;
using Clock = std::chrono::steady_clock;

namespace {

// The screens people look at longest, in the states the gallery keeps for them.
const char* const kCases[] = {"select-all-found", "license-open", "install-running", "done-four"};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void SteadyFrames(const quorvex::gallery::State& st, const ui::Theme& theme, float scale,
                  int frames) {
  ui::Host host;
  if (st.setup) st.setup(host);
  const ui::Hooks hooks;
  tk::HeadlessWindow win(ui::windowOptions(), scale);
  win.SetTime(Clock::time_point(std::chrono::milliseconds(250)));
  ui::frameLoop frame(win, host, hooks, theme);
  for (int i = 0; i < 3; ++i) {  // warm the text, image and bitmap caches
    win.Frame(std::ref(frame));
    (void)win.surface();
  }
  std::vector<double> layout, total;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    win.Frame(std::ref(frame));
    const auto t1 = Clock::now();
    (void)win.surface();  // renders the frame
    const auto t2 = Clock::now();
    layout.push_back(Ms(t1 - t0));
    total.push_back(Ms(t2 - t0));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("frame %-22s scale %.0f: median %7.2f ms (layout %5.2f ms), best %7.2f ms\n",
              (st.screen + "-" + st.state).c_str(), scale, median(total), median(layout),
              *std::min_element(total.begin(), total.end()));
}

// Opens the real window on the selection screen, waits for its first frames, then measures
// the process's CPU time and the frames drawn while nothing asks for one.
void Idle(const ui::Theme& theme) {
  auto opened = tk::OpenWindow(ui::windowOptions());
  if (opened.err) {
    std::printf("idle: no window: %s\n", opened.err.text().c_str());
    return;
  }
  tk::Window& win = *opened.value;
  ui::Host host;
  host.Ready(quorvex::gallery::Options({"cursor", "claude"}));
  const ui::Hooks hooks;
  ui::frameLoop loop(win, host, hooks, theme);
  int frames = 0;
  double idle_cpu = -1;
  int idle_frames = -1;
  std::thread watcher([&] {
    std::this_thread::sleep_for(std::chrono::seconds(5));  // start-up and first frames
    const int f0 = frames;
    const double c0 = quorvex::framebench::ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    idle_cpu = quorvex::framebench::ProcessCpuSeconds() - c0;
    idle_frames = frames - f0;
    win.Close();
  });
  quorvex::Error err = win.Run([&](tk::Context& ctx) {
    ++frames;
    loop(ctx);
  });
  watcher.join();
  if (err) std::printf("idle: window error: %s\n", err.text().c_str());
  std::printf("idle 3 s: %d frames, CPU %.1f ms (%.2f %% of one core)\n", idle_frames,
              idle_cpu * 1000, idle_cpu / 3 * 100);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const ui::Theme theme = ui::newTheme();
  const auto states = quorvex::gallery::States();
  for (const char* name : kCases) {
    for (const auto& st : states) {
      if (st.screen + "-" + st.state != name) continue;
      for (float scale : {1.0f, 2.0f}) SteadyFrames(st, theme, scale, frames);
    }
  }
  Idle(theme);
  return 0;
}
