// quorvex-gallery OUTDIR [SCALE] [WIDTHxHEIGHT]: renders every registered screen state as a
// whole window frame, headlessly, to OUTDIR/<screen>-<state>.png (SCALE pixels per dp,
// default 1; the window WIDTH x HEIGHT dp, default its initial size), and writes what a
// screen reader is given for it, the accessibility tree, beside it as <screen>-<state>.txt.
// A state that names a window size of its own is drawn at that size; one that names a
// focused control is drawn in a second frame, after the focus moved there.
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
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: quorvex-gallery OUTDIR [SCALE] [WIDTHxHEIGHT]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const float scale = argc >= 3 ? std::strtof(argv[2], nullptr) : 1.0f;
  if (!(scale > 0)) {
    std::fprintf(stderr, "quorvex-gallery: bad scale %s\n", argv[2]);
    return 2;
  }
  tk::WindowOptions options = ui::windowOptions();
  if (argc == 4) {
    float w = 0, h = 0;
    char rest = 0;
    if (std::sscanf(argv[3], "%fx%f%c", &w, &h, &rest) != 2 || !(w >= options.minWidthDp) ||
        !(h >= options.minHeightDp) || w > 10000 || h > 10000) {
      std::fprintf(stderr, "quorvex-gallery: bad window size %s (at least %gx%g)\n", argv[3],
                   options.minWidthDp, options.minHeightDp);
      return 2;
    }
    options.widthDp = w;
    options.heightDp = h;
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
    tk::WindowOptions size = options;
    if (st.widthDp > 0) {
      size.widthDp = st.widthDp;
      size.heightDp = st.heightDp;
    }
    tk::HeadlessWindow win(size, scale);
    win.ListenSemantics(ui::kWindowTitle);
    // A fixed time keeps animated parts (the spinner) the same in every run.
    win.SetTime(std::chrono::steady_clock::time_point(std::chrono::milliseconds(250)));
    ui::frameLoop frame(win, host, hooks, theme);
    win.Frame(std::ref(frame));
    const std::string name = st.screen + "-" + st.state;
    if (!st.focus.empty()) {
      const tk::AccessNode* target = nullptr;
      for (const tk::AccessNode& n : win.tree().nodes()) {
        if (n.name == st.focus && (n.states & tk::kStateFocusable)) {
          target = &n;
          break;
        }
      }
      if (target == nullptr || !win.input().Focus(target->target)) {
        std::fprintf(stderr, "quorvex-gallery: %s: no focusable \"%s\"\n", name.c_str(),
                     st.focus.c_str());
        ++failed;
        continue;
      }
      win.Frame(std::ref(frame));
    }
    const std::filesystem::path file = out / (name + ".png");
    if (auto err = win.surface().WritePNG(file.string()); err) {
      std::fprintf(stderr, "quorvex-gallery: %s\n", err.text().c_str());
      ++failed;
      continue;
    }
    const std::filesystem::path tree = out / (name + ".txt");
    if (std::FILE* f = std::fopen(tree.string().c_str(), "wb")) {
      const std::string text = win.tree().Text();
      const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
      if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "quorvex-gallery: cannot write %s\n", tree.string().c_str());
        ++failed;
      }
    } else {
      std::fprintf(stderr, "quorvex-gallery: cannot write %s\n", tree.string().c_str());
      ++failed;
    }
    std::printf("%s\n", file.string().c_str());
  }
  return failed == 0 ? 0 : 1;
}
