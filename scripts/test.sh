#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests (warnings as errors),
# the same unit tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# the end-to-end tests in the real web view under Xvfb, and the page-facing
# end-to-end tests again against the whole application under the sanitizers.
#
#   scripts/test.sh [STAGE...]
#
# With no stage, all of them in this order: tools build unit tidy includes
# package macos e2e soak minimal bench asan asan-app. Later stages need the
# build stage's build/ci.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(tools build unit tidy includes package macos e2e soak minimal bench asan asan-app)

stage_tools() {
  echo "== include layers (no include points up a layer or into a backend)"
  /usr/bin/python3 -m pytest -q tests/tools
  /usr/bin/python3 tools/check-include-layers.py
}

stage_build() {
  echo "== build (warnings as errors)"
  cmake --preset ci >/dev/null
  cmake --build --preset ci
}

stage_unit() {
  echo "== unit tests"
  ctest --preset ci -LE e2e --output-on-failure
}

stage_tidy() {
  echo "== clang-tidy over the platform-free core (.clang-tidy)"
  tools/clang-tidy-core.sh build/ci
}

stage_includes() {
  echo "== include what you use: every file of src/ that builds on Linux (clang-tidy 19)"
  /usr/bin/python3 tools/check-includes.py build/ci
}

stage_package() {
  echo "== installation and the Debian package"
  VELTRANO_BUILD_DIR="$PWD/build/ci" /usr/bin/python3 -m pytest -q tests/packaging
}

stage_macos() {
  echo "== macOS: Apple-target type check of every file the program links, selectors, bundle tree (no Mac here)"
  cmake --build --preset ci --target macos_bundle_zip
  VEL_GENERATED_DIR="$PWD/build/ci/generated" tools/check-macos.sh all build/ci/veltrano-ai-*-macos-bundle.zip
}

stage_e2e() {
  echo "== end-to-end tests (real web view under Xvfb)"
  VELTRANO_BIN="$PWD/build/ci/veltrano-ai" \
  VELTRANO_REFERENCE_BIN="$PWD/build/ci/webkit-reference" \
  VEL_E2E_ARTIFACTS="$PWD/build/ci/e2e-artifacts" \
    /usr/bin/python3 -m pytest -q tests/e2e
}

stage_soak() {
  echo "== soak (the UI process comes back to its level)"
  VELTRANO_BIN="$PWD/build/ci/veltrano-ai" /usr/bin/python3 -m pytest -q tests/soak
}

stage_minimal() {
  echo "== the package installed on a minimal root of this Debian release (debootstrap minbase)"
  VELTRANO_BUILD_DIR="$PWD/build/ci" scripts/check-minimal-debian.sh
}

stage_bench() {
  echo "== micro-benchmarks build (their figures are taken by hand: bench/README.md)"
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target url_bench navigation_bench gate_bench
}

stage_asan() {
  echo "== unit tests under ASan + UBSan"
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  ASAN_OPTIONS=detect_leaks=1 ctest --preset asan --output-on-failure
}

stage_asan-app() {
  echo "== the whole application under ASan + UBSan: page-facing end-to-end tests"
  scripts/test-sanitized-app.sh
}

stages=("$@")
((${#stages[@]})) || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  [[ " ${all_stages[*]} " == *" $stage "* ]] ||
    { echo "unknown stage '$stage'; the stages are: ${all_stages[*]}" >&2; exit 2; }
done

scripts/install-deps.sh --tests
for stage in "${stages[@]}"; do
  started=$SECONDS
  "stage_$stage"
  echo "-- stage $stage: $((SECONDS - started)) s"
done
