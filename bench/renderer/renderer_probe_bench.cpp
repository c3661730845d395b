#include <benchmark/benchmark.h>

#include "shell/gtk/renderer_probe.hpp"
#include "shell/webview/renderer_choice.hpp"

namespace {

void bench_render_node_drivers(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(shell::gtk::render_node_drivers());
}
BENCHMARK(bench_render_node_drivers);

// The first call pays for loading libEGL and the driver; later ones show
// what a display and a context cost once the libraries are in.
void bench_read_gl_renderer(benchmark::State& state) {
  std::optional<std::string> renderer;
  for (auto _ : state) {
    renderer = shell::gtk::read_gl_renderer();
    benchmark::DoNotOptimize(renderer);
  }
  state.SetLabel(renderer.value_or("(no renderer read)"));
}
BENCHMARK(bench_read_gl_renderer)->Iterations(1)->Name("bench_read_gl_renderer/first");
BENCHMARK(bench_read_gl_renderer)
    ->Unit(benchmark::kMillisecond)
    ->Name("bench_read_gl_renderer/later");

void bench_choose(benchmark::State& state) {
  const shell::RendererFacts facts{1,
                                   "llvmpipe (LLVM 15.0.6, 256 bits)",
                                   {"HOME=/root", "LANG=C.UTF-8", "GSK_RENDERER=gl"},
                                   shell::VariableDefault{"GDK_DEBUG", "gl-disable"}};
  for (auto _ : state) benchmark::DoNotOptimize(shell::choose_renderer(facts));
}
BENCHMARK(bench_choose);

}  // namespace

BENCHMARK_MAIN();
