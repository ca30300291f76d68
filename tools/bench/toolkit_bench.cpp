// Frame costs of the toolkit: a representative screen (about 40 shapes and 25 labels) laid
// out and rendered at scale 1 and 2 with warm caches, and the first frame of a fresh
// process-like start (font registration, image decoding, cold text caches).
#include <benchmark/benchmark.h>

#include "internal/toolkit/demo_scene.h"

namespace tk = quorvex::toolkit;

namespace {

void BM_RepresentativeFrame(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0));
  auto scene = tk::demo::Scene::FromAssets();
  tk::HeadlessWindow win(tk::WindowOptions{.title = "bench"}, scale);
  auto frame = [&](tk::Context& ctx) { scene->Frame(ctx); };
  win.Frame(frame);  // warm the text cache, as every frame after the first finds it
  win.Move({200, 200});
  for (auto _ : state) {
    win.Frame(frame);
    benchmark::DoNotOptimize(win.surface().data());
  }
}
BENCHMARK(BM_RepresentativeFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ColdFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto scene = tk::demo::Scene::FromAssets();
    tk::HeadlessWindow win(tk::WindowOptions{.title = "bench"}, 1);
    win.Frame([&](tk::Context& ctx) { scene->Frame(ctx); });
    benchmark::DoNotOptimize(win.surface().data());
  }
}
BENCHMARK(BM_ColdFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
