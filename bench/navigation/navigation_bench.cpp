// What the navigation policy costs per navigation. WebKit asks for every
// navigation of every frame on the main thread, so the allowed case (the
// hosted application and its sign-in pages) must be far below a microsecond.
// The refused case calls an opener that does nothing, so only the decision
// and the decoding are measured.
#include <benchmark/benchmark.h>

#include <string>

#include "app/link_routing.hpp"
#include "app/navigation_policy.hpp"
#include "config/configuration.hpp"
#include "shell/initiator.hpp"
#include "url/url.hpp"

namespace {

const app::NavigationRules& rules() {
  static const app::NavigationRules built = [] {
    auto configuration = config::build_configuration();
    if (!configuration) std::abort();
    return configuration->desktop.navigation;
  }();
  return built;
}

url::Url parsed(const char* text) {
  auto address = url::Url::parse(text);
  if (!address) std::abort();
  return *address;
}

void bench_allow(benchmark::State& state, const char* text) {
  const app::NavigationPolicy policy(
      rules(), [](std::string target, shell::Initiator) { benchmark::DoNotOptimize(target); });
  const url::Url address = parsed(text);
  for (auto _ : state) {
    bool allowed = policy.allow_navigation(address, shell::Initiator::page);
    benchmark::DoNotOptimize(allowed);
  }
}

// As the web view's navigation handler does it: from the address text.
void bench_parse_and_allow(benchmark::State& state, const char* text) {
  const app::NavigationPolicy policy(
      rules(), [](std::string target, shell::Initiator) { benchmark::DoNotOptimize(target); });
  for (auto _ : state) {
    auto address = url::Url::parse(text);
    bool allowed = address ? policy.allow_navigation(*address, shell::Initiator::page) : true;
    benchmark::DoNotOptimize(allowed);
  }
}

void bench_decode(benchmark::State& state, const char* text) {
  for (auto _ : state) {
    std::string target = app::decode_routed_target(text);
    benchmark::DoNotOptimize(target);
  }
}

constexpr const char* APP_PAGE = "https://app.veltrano.ai/chat/3f2a9c?tab=history#latest";
constexpr const char* SIGN_IN_PAGE =
    "https://login.veltauth.io/"
    "authorize?client_id=desktop&redirect_uri=https%3A%2F%2Fapp.veltrano.ai%2F";
constexpr const char* FRAME_ABOUT = "about:blank";
constexpr const char* OUTSIDE_PAGE = "https://example.com/docs/getting-started?ref=app";
constexpr const char* ROUTED_LINK =
    "veltrano-open:https%3A%2F%2Fexample.com%2Fdocs%2F%C3%A9t%C3%A9%3Fq%3D1%26r%3D2";
constexpr const char* ROUTED_LONG =
    "veltrano-open:veltrano-open:https%3A%2F%2Fexample.com%2F"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaa"
    "%F0%9F%98%80%E2%82%AC%C3%A9%ZZ%FF%C0%AF"
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
    "bbbb";

}  // namespace

BENCHMARK_CAPTURE(bench_allow, app_page, APP_PAGE);
BENCHMARK_CAPTURE(bench_allow, sign_in_page, SIGN_IN_PAGE);
BENCHMARK_CAPTURE(bench_allow, about_blank, FRAME_ABOUT);
BENCHMARK_CAPTURE(bench_allow, refused_outside, OUTSIDE_PAGE);
BENCHMARK_CAPTURE(bench_allow, routed_link, ROUTED_LINK);
BENCHMARK_CAPTURE(bench_parse_and_allow, app_page, APP_PAGE);
BENCHMARK_CAPTURE(bench_parse_and_allow, sign_in_page, SIGN_IN_PAGE);
BENCHMARK_CAPTURE(bench_decode, routed_link, ROUTED_LINK);
BENCHMARK_CAPTURE(bench_decode, routed_long_with_faults, ROUTED_LONG);

BENCHMARK_MAIN();
