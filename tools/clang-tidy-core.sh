#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the platform-free core:
# every source of src/ but the window backends and the program's entry point,
# with the compile commands of a configured build (default build/ci).
# Usage: tools/clang-tidy-core.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
exec run-clang-tidy-19 -quiet -p "$build" -j "$(nproc)" \
  "^$root/src/(?!shell/(gtk|cocoa)/|lib/main\.cpp$).*\.cpp$"
