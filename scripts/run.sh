#!/usr/bin/env bash
# Sets up, builds and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target veltrano-ai

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: starting the application on a virtual X display (xvfb-run)." >&2
  scripts/install-deps.sh --tests
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/default/veltrano-ai
fi
exec build/default/veltrano-ai
