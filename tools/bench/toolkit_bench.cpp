// Frame costs of the toolkit: a representative screen (about 40 shapes and 25 labels) laid
// out and rendered at scale 1 and 2 with warm caches, and the first frame of a fresh
// process-like start (font registration, image decoding, cold text caches).
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/assets.h"
#include "internal/toolkit/demo_scene.h"

namespace tk = quorvex::toolkit;
namespace assets = quorvex::assets;

namespace {

std::unique_ptr<tk::demo::Scene> NewScene() {
  std::vector<std::span<const unsigned char>> fonts;
  for (const auto& b : assets::ManropeFonts()) fonts.emplace_back(b.data, b.size);
  std::vector<std::span<const unsigned char>> icons;
  for (const char* n : {"cursor.png", "codex.png", "claude.png", "vscode.png"}) {
    assets::Blob b = assets::Image(n);
    icons.emplace_back(b.data, b.size);
  }
  assets::Blob logo = assets::Image("logo.png");
  return tk::demo::Scene::New(fonts, {logo.data, logo.size}, icons);
}

void BM_RepresentativeFrame(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  auto scene = NewScene();
  tk::HeadlessWindow win(tk::WindowOptions{.title = "bench"}, scale);
  auto frame = [&](tk::Context& ctx) { scene->Frame(ctx); };
  win.Frame(frame);  // warm the text cache, as every frame after the first finds it
  win.Move({200, 200});
  for (auto _ : state) {
    win.Frame(frame);
    benchmark::DoNotOptimize(win.surface().get());
  }
}
BENCHMARK(BM_RepresentativeFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ColdFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto scene = NewScene();
    tk::HeadlessWindow win(tk::WindowOptions{.title = "bench"}, 1);
    win.Frame([&](tk::Context& ctx) { scene->Frame(ctx); });
    benchmark::DoNotOptimize(win.surface().get());
  }
}
BENCHMARK(BM_ColdFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
