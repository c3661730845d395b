// What the gate costs per bridge call, with the build's own access rules:
// an admitted call from the hosted application, a call refused by the
// rules, and one from a page the rules do not cover.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bridge/gate.hpp"
#include "config/configuration.hpp"

namespace {

const config::Configuration& configuration() {
  static const config::Configuration built = [] {
    auto record = config::build_configuration();
    if (!record) std::abort();
    return *std::move(record);
  }();
  return built;
}

void bench_judge(benchmark::State& state, const char* command, const char* page) {
  const auto& config = configuration();
  const bridge::Gate gate(bridge::BridgeKey::from_text("bench-key"), config.access_rules,
                          config.settings.front_end_address, [](std::string_view) {});
  bridge::Call call;
  call.identifier = command;
  call.arguments = nlohmann::json::object();
  call.page_address = page;
  call.window_label = "main";
  call.webview_label = "main";
  call.key = "bench-key";
  for (auto _ : state) {
    bridge::Verdict verdict = gate.judge(call);
    benchmark::DoNotOptimize(verdict);
  }
}

}  // namespace

BENCHMARK_CAPTURE(bench_judge, admitted_app_version, "plugin:app|version",
                  "https://app.veltrano.ai");
BENCHMARK_CAPTURE(bench_judge, admitted_notify, "plugin:notification|notify",
                  "https://app.veltrano.ai");
BENCHMARK_CAPTURE(bench_judge, refused_opener, "plugin:opener|open_url", "https://app.veltrano.ai");
BENCHMARK_CAPTURE(bench_judge, refused_other_page, "plugin:app|version", "https://example.com");

BENCHMARK_MAIN();
