// toolkit_demo: opens the demo scene in a window, or with --png FILE [--scale S] renders
// one frame headlessly to a PNG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/toolkit/demo_scene.h"

namespace tk = quorvex::toolkit;

int main(int argc, char** argv) {
  std::string png;
  float scale = 1;
  // Flags are read in pairs: "--png a.png --scale 2" is handled at i = 1 and i = 3. A last
  // argument with no value after it is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--png") png = argv[i + 1];
    if (a == "--scale") scale = std::strtof(argv[i + 1], nullptr);
  }
  auto scene = tk::demo::Scene::FromAssets();

  if (!png.empty()) {
    // The scene is laid out once at the given scale, and the PNG is written from that frame's
    // surface.
    tk::HeadlessWindow win(tk::WindowOptions{.title = "demo"}, scale);
    win.Frame([&](tk::Context& ctx) { scene->Frame(ctx); });
    if (quorvex::Error err = win.surface().WritePNG(png)) {
      std::fprintf(stderr, "%s\n", err.text().c_str());
      return 1;
    }
    return 0;
  }
  auto win = tk::OpenWindow({.title = "Toolkit demo", .minWidthDp = 640, .minHeightDp = 600});
  if (win.err) {
    std::fprintf(stderr, "%s\n", win.err.text().c_str());
    return 1;
  }
  quorvex::Error err = win.value->Run([&](tk::Context& ctx) {
    // Clicks are read before the scene is laid out, so a change of busy already shows in this
    // frame's footer.
    if (scene->cancel.Clicked()) win.value->Close();
    if (scene->install.Clicked()) scene->busy = !scene->busy;
    scene->Frame(ctx);
  });
  if (err) {
    std::fprintf(stderr, "%s\n", err.text().c_str());
    return 1;
  }
  return 0;
}
