#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests (warnings as errors),
# the same unit tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# the end-to-end tests in the real web view under Xvfb, and the page-facing
# end-to-end tests again against the whole application under the sanitizers.
#
#   scripts/test.sh [STAGE...]
#
# With no stage, all of them in this order: tools build unit tidy package
# macos e2e soak minimal asan asan-app. Later stages need the build stage's
# build/ci. Each stage's time is printed when it ends, and all of them with
# the total at the end.
#
# The end-to-end suites run on several workers (pytest-xdist), each with its
# own X server, web world and proxy: VEL_E2E_WORKERS sets how many (default
# two for each core this process may use, at most 6).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
cd "$(dirname "$0")/.."

all_stages=(tools build unit tidy package macos e2e soak minimal asan asan-app)

usage() {
  script_usage
}

cores() {
  nproc  # the cores this process may run on (taskset, cgroups)
}

e2e_workers() {
  local workers=${VEL_E2E_WORKERS:-$(($(cores) * 2))}
  ((workers <= 6)) || workers=6
  echo "$workers"
}

# A stage that cannot start says so in one line and ends the run.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "stage $stage cannot start: $tool is not installed (scripts/install-deps.sh --tests)" >&2; exit 3; }
  done
}

need_built() {
  local path
  for path in "$@"; do
    [[ -e $path ]] ||
      { echo "stage $stage cannot start: $path is missing (run the build stage first)" >&2; exit 3; }
  done
}

# At least <GiB> free where the builds go.
need_space() {
  local free_kib
  mkdir -p build
  free_kib=$(df -Pk build | awk 'NR == 2 { print $4 }')
  ((free_kib >= $1 * 1024 * 1024)) ||
    { echo "stage $stage cannot start: $(($1)) GiB free needed in $PWD/build, $((free_kib / 1024 / 1024)) GiB there" >&2; exit 3; }
}

stage_tools() {
  echo "== include layers (no include points up a layer or into a backend)"
  need /usr/bin/python3
  /usr/bin/python3 -m pytest -q tests/tools
  /usr/bin/python3 tools/check-include-layers.py
}

stage_build() {
  echo "== build (warnings as errors; the micro-benchmarks too: their figures are taken by hand, bench/README.md)"
  need cmake ninja g++
  need_space 6
  cmake --preset ci >/dev/null
  cmake --build --preset ci
}

stage_unit() {
  echo "== unit tests"
  need ctest
  need_built build/ci/CTestTestfile.cmake
  ctest --preset ci -LE e2e --output-on-failure -j "$(cores)"
}

stage_tidy() {
  echo "== clang-tidy 19, one pass a file: the checks of .clang-tidy over the platform-free core, and include what you use over every file of src/ that builds on Linux"
  need clang-tidy-19
  need_built build/ci/compile_commands.json
  /usr/bin/python3 tools/check-includes.py --with-core-checks build/ci
}

stage_package() {
  echo "== installation and the Debian package"
  need_built build/ci/veltrano-ai
  VELTRANO_BUILD_DIR="$PWD/build/ci" /usr/bin/python3 -m pytest -q tests/packaging
}

stage_macos() {
  echo "== macOS: Apple-target type check of every file the program links, selectors, bundle tree (no Mac here)"
  need clang++-19
  need_built build/ci/generated
  cmake --build --preset ci --target macos_bundle_zip
  VEL_GENERATED_DIR="$PWD/build/ci/generated" tools/check-macos.sh all build/ci/veltrano-ai-*-macos-bundle.zip
}

stage_e2e() {
  echo "== end-to-end tests (real web view under Xvfb; $(e2e_workers) workers)"
  need Xvfb xdotool dbus-daemon
  need_built build/ci/veltrano-ai build/ci/webkit-reference
  VELTRANO_BIN="$PWD/build/ci/veltrano-ai" \
  VELTRANO_REFERENCE_BIN="$PWD/build/ci/webkit-reference" \
  VEL_E2E_ARTIFACTS="$PWD/build/ci/e2e-artifacts" \
    /usr/bin/python3 -m pytest -q -n "$(e2e_workers)" --durations=10 tests/e2e
}

stage_soak() {
  echo "== soak (the UI process comes back to its level)"
  need Xvfb
  need_built build/ci/veltrano-ai
  VELTRANO_BIN="$PWD/build/ci/veltrano-ai" /usr/bin/python3 -m pytest -q tests/soak
}

stage_minimal() {
  echo "== the package installed on a minimal root of this Debian release (debootstrap minbase)"
  need debootstrap
  need_built build/ci/veltrano-ai
  VELTRANO_BUILD_DIR="$PWD/build/ci" scripts/check-minimal-debian.sh
}

stage_asan() {
  echo "== unit tests under ASan + UBSan"
  need cmake ninja g++
  need_space 3
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  ASAN_OPTIONS=detect_leaks=1 ctest --preset asan --output-on-failure -j "$(cores)"
}

stage_asan-app() {
  echo "== the whole application under ASan + UBSan: page-facing end-to-end tests ($(e2e_workers) workers)"
  need cmake ninja g++ Xvfb
  need_space 3
  need_built build/ci/webkit-reference
  VEL_E2E_WORKERS=$(e2e_workers) scripts/test-sanitized-app.sh
}

stages=()
for argument in "$@"; do
  case "$argument" in
    -h|--help) usage; exit 0 ;;
    -*) echo "unknown option '$argument'" >&2; usage >&2; exit 2 ;;
    *) stages+=("$argument") ;;
  esac
done
((${#stages[@]})) || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  [[ " ${all_stages[*]} " == *" $stage "* ]] ||
    { echo "unknown stage '$stage'; the stages are: ${all_stages[*]}" >&2; exit 2; }
done

scripts/install-deps.sh --tests
times=()
run_started=$SECONDS
for stage in "${stages[@]}"; do
  started=$SECONDS
  "stage_$stage"
  times+=("$stage $((SECONDS - started)) s")
  echo "-- stage $stage: $((SECONDS - started)) s"
done
summary=$(printf '%s, ' "${times[@]}")
echo "-- stages: ${summary%, }; total $((SECONDS - run_started)) s"
