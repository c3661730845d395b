// Parsing speed of the URL library. The corpus benchmark parses every input
// of urltestdata.json against its base (bases parsed once, outside the loop)
// and reports URLs per second as items_per_second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "url/url.hpp"

namespace {

// One corpus entry. An empty base means the text is parsed on its own, either because the entry
// names no base or because its base did not parse.
struct Input {
  std::string text;
  std::optional<url::Url> base;
};

// Read and parsed on the first call and kept for the process, so callers must fetch it before
// their timed loop.
const std::vector<Input>& corpus() {
  static const std::vector<Input> inputs = [] {
    std::ifstream in(std::string(VEL_WPT_DIR) + "/urltestdata.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Input> out;
    for (const auto& c : nlohmann::json::parse(text.str())) {
      // The array mixes plain strings, used as remarks, with the test objects; indexing a string
      // by key would throw.
      if (!c.is_object()) continue;
      Input input{c["input"].get<std::string>(), std::nullopt};
      if (c.contains("base") && !c["base"].is_null()) {
        if (auto base = url::Url::parse(c["base"].get<std::string>())) input.base = *base;
      }
      out.push_back(std::move(input));
    }
    return out;
  }();
  return inputs;
}

void BM_ParseWptCorpus(benchmark::State& state) {
  const std::vector<Input>& inputs = corpus();
  for (auto _ : state) {
    for (const Input& input : inputs) {
      // Inputs that fail to parse are timed too, since rejecting them is part of the work.
      auto u = url::Url::parse(input.text, input.base ? &*input.base : nullptr);
      benchmark::DoNotOptimize(u);
    }
  }
  // One iteration is a whole pass, so 10 iterations over 800 inputs count as 8000 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * inputs.size()));
}
BENCHMARK(BM_ParseWptCorpus);

void parse_one(benchmark::State& state, const char* text) {
  for (auto _ : state) {
    auto u = url::Url::parse(text);
    benchmark::DoNotOptimize(u);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ParseAppAddress(benchmark::State& state) {
  parse_one(state, "https://app.veltrano.ai/chat/42?tab=files#top");
}
BENCHMARK(BM_ParseAppAddress);

void BM_ParseRoutedLink(benchmark::State& state) {
  parse_one(state, "veltrano-open:https%3A%2F%2Fa.example%2F%3Fq%3D1%23f");
}
BENCHMARK(BM_ParseRoutedLink);

void BM_ParseInternationalHost(benchmark::State& state) {
  // The literal is split because a hex escape takes every hex digit after it: the "c" of "cher"
  // would join \xBC.
  parse_one(state,
            "https://b\xC3\xBC"
            "cher.example/\xC3\xA4");
}
BENCHMARK(BM_ParseInternationalHost);

void BM_Serialize(benchmark::State& state) {
  // Parsed outside the loop, so only href() is timed.
  const auto u = url::Url::parse("https://user:pw@app.veltrano.ai:8443/a/b/c?q=1#f");
  for (auto _ : state) {
    std::string href = u->href();
    benchmark::DoNotOptimize(href);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Serialize);

}  // namespace

BENCHMARK_MAIN();
