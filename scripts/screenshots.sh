#!/usr/bin/env bash
# Takes the software centres' screenshot of the real window: the demo
# variant (scripts/demo.sh) against the local stand-in of the hosted
# application, on a private X display with a window manager (openbox), so
# that the window wears its frame. Writes
# packaging/linux/screenshots/main-window.png. Run as root, or as a user
# with sudo (as scripts/demo.sh).
#
#   scripts/screenshots.sh
#
# The package's metadata names the screenshot once it is published:
# AppStream takes web addresses only, so a build names where with
# -DVELTRANO_SCREENSHOTS_URL=https://.../ (the folder that holds it).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
cd "$(dirname "$0")/.."

for argument in "$@"; do
  case "$argument" in
    -h|--help) script_usage; exit 0 ;;
    *) echo "unknown option '$argument' (scripts/screenshots.sh --help)" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh --tests
out=packaging/linux/screenshots/main-window.png
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
  for pid in ${app_pid:-} ${demo_pid:-} ${wm_pid:-} ${x_pid:-}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec {numbers}<> <(:)
Xvfb -displayfd "$numbers" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
x_pid=$!
read -r -t 10 -u "$numbers" number
display=":$number"
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!

DISPLAY=$display WAYLAND_DISPLAY='' scripts/demo.sh >"$work/demo.log" 2>&1 &
demo_pid=$!
window=""
for _ in $(seq 600); do  # the demo's first build may come first
  window=$(DISPLAY=$display xdotool search --onlyvisible --name '^VELTRANO AI \(demo\)$' 2>/dev/null | head -1) || true
  [[ -n $window ]] && break
  kill -0 "$demo_pid" 2>/dev/null || { cat "$work/demo.log" >&2; exit 1; }
  sleep 1
done
[[ -n $window ]] || { echo "screenshots: no window" >&2; exit 1; }
app_pid=$(DISPLAY=$display xdotool getwindowpid "$window")
sleep 5  # the stand-in's page and its fonts
DISPLAY=$display import -window "$window" -frame "$out"
echo "screenshots: $out ($(identify -format '%wx%h' "$out"))"
