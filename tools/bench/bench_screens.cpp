// BM_Screen/<screen>/<scale>: one steady frame of the whole window (layout of header,
// stepper and the screen, then rendering) with representative Host contents.
// Budget: 4 ms at scale 1, 10 ms at scale 2. Needs qx_ui.
// BM_FirstFrame: what the window task does before its first frame is on screen, minus
// opening the window: the theme (font registration) and the first scanning frame with cold
// text caches. Part of the 150 ms start-to-first-frame budget.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "internal/toolkit/headless.h"
#include "internal/ui/theme.h"
#include "internal/ui/window.h"

namespace {

namespace tk = quorvex::toolkit;
namespace ui = quorvex::ui;

std::vector<ui::Option> options() {
  return {
      {"cursor", "Cursor", "https://cursor.example/download", true, true},
      {"codex", "ChatGPT", "https://chatgpt.example/download", false, true},
      {"claude", "Claude", "https://claude.example/download", true, true},
      {"vscode", "VS Code", "https://code.example/download", true, true},
  };
}

void jobs(ui::Host& h) {
  h.Ready(options());
  h.StartInstall({"cursor", "claude", "vscode"});
  h.SetAgentJob("cursor", ui::jobDone);
  h.SetAgentJob("claude", ui::jobRunning);
  h.SetProgress(47, "Configuring Claude\u2026");
}

struct screenCase {
  const char* name;
  std::function<void(ui::Host&)> setup;
};

const screenCase kScreens[] = {
    {"busy", [](ui::Host&) {}},
    {"select", [](ui::Host& h) { h.Ready(options()); }},
    {"license",
     [](ui::Host& h) {
       h.Ready(options());
       h.openLicense();
     }},
    {"node",
     [](ui::Host& h) {
       h.Ready(options());
       h.NodeInstalling(12, "Installing Node.js 20+\u2026");
     }},
    {"node-failed",
     [](ui::Host& h) {
       h.Ready(options());
       h.NodeFailed();
     }},
    {"install", jobs},
    {"done",
     [](ui::Host& h) {
       jobs(h);
       h.SetAgentJob("claude", ui::jobDone);
       h.SetAgentJob("vscode", ui::jobFailed);
       h.Done({"cursor", "claude"});
     }},
    {"err",
     [](ui::Host& h) {
       jobs(h);
       h.Fail(quorvex::Error("write /home/user/.cursor/mcp.json: permission denied"));
     }},
};

void screenFrame(benchmark::State& state, const screenCase& sc, float scale) {
  static const ui::Theme theme = ui::newTheme();
  ui::Host host;
  sc.setup(host);
  const ui::Hooks hooks;
  tk::HeadlessWindow win(ui::windowOptions(), scale);
  ui::frameLoop frame(win, host, hooks, theme);
  win.Frame(std::ref(frame));  // warm the text and image caches
  benchmark::DoNotOptimize(win.surface().data());
  for (auto _ : state) {
    win.Frame(std::ref(frame));
    benchmark::DoNotOptimize(win.surface().data());  // frames render only when asked
  }
}

void BM_FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    ui::Host host;
    const ui::Hooks hooks;
    tk::HeadlessWindow win(ui::windowOptions(), 1);
    ui::frameLoop frame(win, host, hooks, ui::newTheme());
    win.Frame(std::ref(frame));
    benchmark::DoNotOptimize(win.surface().data());
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const screenCase& sc : kScreens) {
    for (int scale : {1, 2}) {
      std::string name = std::string("BM_Screen/") + sc.name + "/" + std::to_string(scale);
      benchmark::RegisterBenchmark(name.c_str(), [&sc, scale](benchmark::State& st) {
        screenFrame(st, sc, float(scale));
      })->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
