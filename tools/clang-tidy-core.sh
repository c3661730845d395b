#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the platform-free core:
# every source of src/ but the window backends and the program's entry point,
# with the compile commands of a configured build (default build/ci). The
# same run checks that each of these files includes what it uses
# (tools/check-includes.py, which CI runs over every file of src/ at once).
# Usage: tools/clang-tidy-core.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
mapfile -t core < <(cd "$root" && git ls-files 'src/*.cpp' |
  grep -Ev '^src/(shell/(gtk|cocoa)/|app/main\.cpp$)' | sed "s|^|$root/|")
exec /usr/bin/python3 "$root/tools/check-includes.py" --with-core-checks "$build" "${core[@]}"
