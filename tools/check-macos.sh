#!/usr/bin/env bash
# Checks the macOS backend on Linux, where no Mac and no Apple SDK exist:
#   compile  every src/shell/cocoa/*.mm for x86_64-apple-macos10.13 (ARC,
#            blocks, libc++, availability errors) against GNUstep's
#            Foundation/AppKit plus our own declaration layer;
#            with -Wnullable-to-nonnull-conversion, against copies of a few
#            GNUstep headers given Apple's nullability; the files that use
#            the download API once more with that API dated 12.0, as the
#            SDK's headers date it (WebKit's sources say 11.3);
#   selectors  every method the backend's classes implement is declared by
#            the class itself or by a protocol it adopts (a misspelt optional
#            delegate method compiles and is never called);
#   rules    source-order and run-loop rules the compiler cannot see
#            (tools/macos-check/check_rules.py);
#   core     every other file the macOS program links (all of src/ but the
#            GTK backend, main.cpp as the macOS program builds it, and the
#            generated page-script sources), as C++ for the same target with
#            libc++, against the Darwin forms of the POSIX calls that differ;
#   mac      what only a Mac runs, checked as far as Linux can: the script
#            scripts/macos-check.sh by shellcheck, and the hosted runner's
#            workflow (.github/workflows/macos.yml) parses and calls it;
#   bundle   the bundle tree's Info.plist and icon (given a tree or a .zip).
# Usage: tools/check-macos.sh [compile|selectors|rules|core|mac|bundle PATH|all [PATH]]
# Proves that the code type-checks against declarations, not that it works.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${VEL_MACOS_CHECK_DIR:-$root/build/macos-check}"
layer="$root/tools/macos-check/include"
mode="${1:-all}"

# clang 19 and its libc++: the oldest Xcode the project builds with (15)
# has the ranges algorithms the core uses, which Debian's libc++ 14 lacks.
clang="${VEL_CLANG:-clang++-19}"
gcc_include="$(gcc -print-file-name=include)"
# GNUstep's headers: Debian 12 keeps them in /usr/include/GNUstep, Debian 13
# under the multiarch folder.
gnustep_include=/usr/include/GNUstep
[[ -d $gnustep_include ]] || gnustep_include="/usr/include/$(gcc -dumpmachine)/GNUstep"

# gcc's Objective-C runtime headers, which GNUstep includes, patched for ARC
# in a copy of our own; and the Darwin headers libc++ expects, mapped onto
# glibc. Type-checking only: nothing compiled here is ever linked.
prepare_rig() {
  mkdir -p "$work/rig/objc"
  cp "$gcc_include"/objc/*.h "$work/rig/objc/"
  sed -i 's/    return object->class_pointer;/    return ((struct objc_object *)(__bridge void *)object)->class_pointer;/;
          s/Protocol \*\*/Protocol *__unsafe_unretained */g' "$work/rig/objc/runtime.h"
  echo '#include <Block.h>' >"$work/rig/objc/blocks_runtime.h"
  cp -r "$root/tools/macos-check/rig/." "$work/rig/"
  # GNUstep writes no nullability; Apple's documentation gives it for what
  # the backend passes on. Annotated copies, found before GNUstep's own, so
  # that -Wnullable-to-nonnull-conversion sees a nullable request.URL given
  # where a URL is required.
  mkdir -p "$work/rig/Foundation"
  sed 's/^- (NSURL \*) URL;/- (NSURL * _Nullable) URL;/' \
    "$gnustep_include/Foundation/NSURLRequest.h" >"$work/rig/Foundation/NSURLRequest.h"
  sed 's/^- (id) initWithURL: (NSURL\*)URL$/- (id) initWithURL: (NSURL * _Nonnull)URL/' \
    "$gnustep_include/Foundation/NSURLResponse.h" >"$work/rig/Foundation/NSURLResponse.h"
  sed 's/^+ (instancetype) componentsWithURL:(NSURL \*)url/+ (instancetype) componentsWithURL:(NSURL * _Nonnull)url/' \
    "$gnustep_include/Foundation/NSURL.h" >"$work/rig/Foundation/NSURL.h"
  local header
  for header in NSURLRequest NSURLResponse NSURL; do
    grep -q '_Nullable\|_Nonnull' "$work/rig/Foundation/$header.h" ||
      { echo "macOS check: GNUstep's $header.h no longer has the line to annotate" >&2; exit 1; }
  done
}

flags=(
  -target x86_64-apple-macos10.13 -x objective-c++ -std=gnu++2b
  -fobjc-arc -fblocks -stdlib=libc++ -D_GNU_SOURCE
  -Wall -Wextra -Werror -Werror=unguarded-availability -Werror=objc-method-access
  -Wnullable-to-nonnull-conversion
  -Wno-unused-parameter -Wno-deprecated-declarations -Wno-nullability-completeness
  -Wno-unknown-pragmas -Wno-ignored-attributes
  -U__nonnull -U__nullable -U__null_unspecified
  -I"$work/rig" -I"$layer" -isystem "$gnustep_include"
  -idirafter "$gcc_include" -idirafter /usr/include/x86_64-linux-gnu
  -I"$root/src" -I"$work/generated"
  -include "$layer/apple_additions.h"
)

# The generated build-settings header, as CMake writes it, so that the
# core headers the backend includes parse.
prepare_generated() {
  if [[ -n "${VEL_GENERATED_DIR:-}" ]]; then
    mkdir -p "$work/generated"
    cp -r "$VEL_GENERATED_DIR/." "$work/generated/"
  elif [[ ! -d "$work/generated" ]]; then
    cmake -S "$root" -B "$work/cmake" -G Ninja -DVELTRANO_GTK=OFF -DVELTRANO_TESTS=OFF >/dev/null
    cp -r "$work/cmake/generated" "$work/generated"
  fi
}

sources() { ls "$root"/src/shell/cocoa/*.mm; }

# Runs "$@ FILE" for every file named on standard input, as many at once as
# there are cores; fails when any of them fails, naming each that did.
for_each_file() {
  local label=$1 failed=0 running=0 file
  shift
  while read -r file; do
    if ((running >= $(nproc))); then
      wait -n || failed=1
      running=$((running - 1))
    fi
    ( "$@" "$file" || { echo "$label FAILED: ${file#"$root"/}" >&2; exit 1; } ) &
    running=$((running + 1))
  done
  while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
  done
  return $failed
}

compile_one() {
  "$clang" "${flags[@]}" -fsyntax-only "$1"
}

compile_one_download_dated_12() {
  "$clang" "${flags[@]}" -DVEL_WK_DOWNLOAD=12.0 -fsyntax-only "$1"
}

compile() {
  local failed=0 all
  sources | for_each_file "macOS compile check" compile_one || failed=1
  mapfile -t all < <(sources)
  grep -l 'Download' "${all[@]}" |
    for_each_file "macOS compile check with the download API dated 12.0" \
      compile_one_download_dated_12 || failed=1
  ((failed == 0)) && echo "macOS compile check: $(sources | wc -l) files type-check for x86_64-apple-macos10.13"
  return $failed
}

rules() {
  local files
  mapfile -t files < <(sources)
  /usr/bin/python3 "$root/tools/macos-check/check_rules.py" "${files[@]}"
}

selectors() {
  local args=()
  for file in $(sources); do args+=(--file "$file"); done
  /usr/bin/python3 "$root/tools/macos-check/check_selectors.py" --clang "$clang" "${args[@]}" \
    -- "${flags[@]}"
  echo "macOS selector check: every implemented method is declared for its class or protocol"
}

# Every C++ file the macOS program links besides the backend's .mm files.
core_sources() {
  [[ -n "${VEL_CORE_FILES:-}" ]] && { echo "$VEL_CORE_FILES"; return; }
  find "$root/src" -name '*.cpp' -not -path "$root/src/shell/gtk/*" | sort
  find "$work/generated" -name '*.cpp' | sort
}

core_flags=(
  -target x86_64-apple-macos10.13 -x c++ -std=gnu++2b -stdlib=libc++ -D_GNU_SOURCE
  -Wall -Wextra -Werror -Werror=unguarded-availability
  -U__nonnull -U__nullable -U__null_unspecified
  -I"$work/rig" -idirafter "$gcc_include" -idirafter /usr/include/x86_64-linux-gnu
  -I"$root/src" -I"$work/generated" -include "$layer/darwin_posix.h"
)

core_one() {
  local extra=()
  [[ "$1" == "$root/src/app/main.cpp" ]] && extra=(-DVELTRANO_COCOA=1)
  "$clang" "${core_flags[@]}" "${extra[@]}" -fsyntax-only "$1"
}

core() {
  core_sources | tr ' ' '\n' | for_each_file "macOS core check" core_one || return 1
  echo "macOS core check: $(core_sources | wc -w) files the macOS program links type-check with libc++ for the Apple target"
}

mac() {
  shellcheck -x "$root/scripts/macos-check.sh"
  /usr/bin/python3 - "$root/.github/workflows/macos.yml" <<'PY'
import sys
import yaml
with open(sys.argv[1]) as f:
    workflow = yaml.safe_load(f)
steps = [step for job in workflow["jobs"].values() for step in job["steps"]]
if not any(step.get("run", "").strip() == "scripts/macos-check.sh" for step in steps):
    sys.exit(f"{sys.argv[1]}: no step runs scripts/macos-check.sh")
PY
  echo "macOS scripts check: scripts/macos-check.sh passes shellcheck; the workflow parses and runs it (neither can run here)"
}

bundle() {
  /usr/bin/python3 "$root/tools/macos-check/check_bundle.py" "$1"
}

prepare_rig
prepare_generated
case "$mode" in
  compile) compile ;;
  selectors) selectors ;;
  rules) rules ;;
  core) core ;;
  mac) mac ;;
  bundle) bundle "${2:?bundle tree or .zip}" ;;
  all)
    compile
    selectors
    rules
    core
    mac
    if [[ -n "${2:-}" ]]; then bundle "$2"; fi
    ;;
  *) echo "usage: $0 [compile|selectors|rules|core|mac|bundle PATH|all [PATH]]" >&2; exit 2 ;;
esac
