#!/usr/bin/env bash
# Sets up, builds and starts the application: the product build, against the
# hosted service, or with --demo the demo variant against a local stand-in of
# it (scripts/demo.sh), which works with nothing outside this machine.
#
#   scripts/run.sh [--demo]
#
# Run it as the user whose desktop shows the window: the build (build/default)
# and the window are theirs, and only installing missing packages asks for
# root (sudo). As root it works the same. With no display (DISPLAY and
# WAYLAND_DISPLAY unset), the window opens on a virtual X display (xvfb-run)
# that no screen shows; Ctrl+C, or closing the window, ends the program.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
cd "$(dirname "$0")/.."

usage() {
  script_usage
}

demo=0
for argument in "$@"; do
  case "$argument" in
    --demo) demo=1 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "unknown option '$argument' (scripts/run.sh --help)" >&2; exit 2 ;;
  esac
done
((demo)) && exec scripts/demo.sh

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target veltrano-ai

# The product build shows the hosted service only: say at once when its
# host does not resolve here, rather than leave a window with a resolver error.
app_url=$(sed -n 's/^VELTRANO_APP_URL:[A-Z]*=//p' build/default/CMakeCache.txt)
app_host=${app_url#*://}
app_host=${app_host%%[/:]*}
if [[ -n $app_host ]] && ! getent ahosts "$app_host" >/dev/null; then
  echo "run: $app_host does not resolve from this machine: the window will show an error page." >&2
  echo "run: scripts/run.sh --demo shows every part working against a local stand-in." >&2
fi

run=(build/default/veltrano-ai)
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  scripts/install-deps.sh --display
  echo "run: no display: the window opens on a virtual X display (xvfb-run) that no screen shows." >&2
  echo "run: to see it, start scripts/run.sh from a terminal of a desktop session; Ctrl+C ends it." >&2
  run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
# A login without a desktop (ssh, a console) has no session bus, which the
# program's single instance and notifications use: it gets one of its own.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]]; then
  scripts/install-deps.sh --display
  run=(dbus-run-session -- "${run[@]}")
fi
echo "run: starting ${run[*]} against $app_url" >&2
exec "${run[@]}"
