// quorvex-gallery OUTDIR [SCALE]: renders every registered screen state as a whole window
// frame, headlessly, to OUTDIR/<screen>-<state>.png (SCALE pixels per dp, default 1).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "internal/toolkit/headless.h"
#include "internal/ui/theme.h"
#include "internal/ui/window.h"
#include "tools/gallery/gallery.h"

namespace tk = quorvex::toolkit;
namespace ui = quorvex::ui;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: quorvex-gallery OUTDIR [SCALE]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const float scale = argc == 3 ? std::strtof(argv[2], nullptr) : 1.0f;
  if (!(scale > 0)) {
    std::fprintf(stderr, "quorvex-gallery: bad scale %s\n", argv[2]);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "quorvex-gallery: %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }

  const ui::Theme theme = ui::newTheme();
  const ui::Hooks hooks;
  int failed = 0;
  for (const auto& st : quorvex::gallery::States()) {
    ui::Host host;
    if (st.setup) st.setup(host);
    tk::HeadlessWindow win(ui::windowOptions(), scale);
    // A fixed time keeps animated parts (the spinner) the same in every run.
    win.SetTime(std::chrono::steady_clock::time_point(std::chrono::milliseconds(250)));
    ui::frameLoop frame(win, host, hooks, theme);
    win.Frame(std::ref(frame));
    const std::filesystem::path file = out / (st.screen + "-" + st.state + ".png");
    if (auto err = win.surface().WritePNG(file.string()); err) {
      std::fprintf(stderr, "quorvex-gallery: %s\n", err.text().c_str());
      ++failed;
      continue;
    }
    std::printf("%s\n", file.string().c_str());
  }
  return failed == 0 ? 0 : 1;
}
