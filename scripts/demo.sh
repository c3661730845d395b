#!/usr/bin/env bash
# Builds the demo variant (same code; the hosted address and the sign-in
# suffix point at local names) and starts it against a local stand-in of the
# hosted application served over HTTPS on loopback: every part of the
# program works with nothing outside this machine.
# This is NOT the product build: the window title says "(demo)". It is a
# second full build of its own (build/demo, about as long as the first).
#
#   scripts/demo.sh
#
# Run it as the user whose desktop shows the window; only installing missing
# packages and making the private mount namespace in which the stand-in's
# certificate authority is trusted (never system-wide) need root, which it
# asks sudo for; the program itself runs as the user. As root it works the
# same. With no display the window opens on a virtual X display (xvfb-run)
# that no screen shows. Closing the window, or Ctrl+C, ends the demo.
# VELTRANO_DEMO_BUILD_DIR names another build directory for the demo variant
# (default build/demo); it is configured with the demo settings.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
cd "$(dirname "$0")/.."

usage() {
  script_usage
}

for argument in "$@"; do
  case "$argument" in
    -h|--help) usage; exit 0 ;;
    *) echo "unknown option '$argument' (scripts/demo.sh --help)" >&2; exit 2 ;;
  esac
done

# openssl comes with ca-certificates, which the build set holds.
scripts/install-deps.sh
build=${VELTRANO_DEMO_BUILD_DIR:-build/demo}
cmake --preset demo -B "$build" >/dev/null
cmake --build "$build" --target veltrano-ai

app_host=app.veltrano.localhost
sign_in_host=login.veltauth.localhost
work=$(mktemp -d)
trap 'kill "${server_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=VELTRANO AI demo CA" \
  -keyout "$work/ca.key" -out "$work/ca.pem" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=$app_host" -keyout "$work/server.key" \
  -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:%s,DNS:%s\nextendedKeyUsage=serverAuth\n' "$app_host" "$sign_in_host" > "$work/ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -days 2 -extfile "$work/ext" -out "$work/server.pem" 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt "$work/ca.pem" > "$work/bundle.crt"

python3 demo/serve.py --port 8443 --cert "$work/server.pem" --key "$work/server.key" \
  --app-host "$app_host" --sign-in-host "$sign_in_host" &
server_pid=$!
# A window that opens before the server listens shows an error page instead.
for _ in $(seq 150); do
  kill -0 "$server_pid" 2>/dev/null || { echo "demo: the local server did not start" >&2; exit 1; }
  (exec 3<>/dev/tcp/127.0.0.1/8443) 2>/dev/null && break
  sleep 0.2
done

run=("$build/veltrano-ai")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  scripts/install-deps.sh --display
  echo "demo: no display: the window opens on a virtual X display (xvfb-run) that no screen shows." >&2
  run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
# A login without a desktop (ssh, a console) has no session bus, which the
# program's single instance and notifications use: it gets one of its own.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]]; then
  scripts/install-deps.sh --display
  run=(dbus-run-session -- "${run[@]}")
fi

# The bundle with the stand-in's authority replaces the system's one in a
# mount namespace of the demo's own; mounting needs root, so a user's run
# enters it through sudo and goes back to the user (setpriv) before the
# program starts, with the session's environment, which sudo would drop.
namespace=(unshare -m)
if ((EUID != 0)); then
  command -v sudo >/dev/null || { echo "demo: making the mount namespace needs root or sudo" >&2; exit 1; }
  keep=()
  for name in HOME USER LOGNAME PATH LANG LC_ALL TERM DISPLAY WAYLAND_DISPLAY XAUTHORITY \
      XDG_RUNTIME_DIR XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME XDG_CURRENT_DESKTOP \
      XDG_SESSION_TYPE XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID DBUS_SESSION_BUS_ADDRESS; do
    [[ -n "${!name:-}" ]] && keep+=("$name=${!name}")
  done
  namespace=(sudo -- env -i "${keep[@]}" unshare -m)
  run=(setpriv --reuid="$(id -u)" --regid="$(id -g)" --init-groups -- "${run[@]}")
fi
echo "Demo on https://$app_host:8443/ — close the window (or Ctrl+C) to end it."
# shellcheck disable=SC2016  # the inner shell expands its own arguments
"${namespace[@]}" sh -c 'mount --bind "$1" /etc/ssl/certs/ca-certificates.crt && shift && exec "$@"' \
  demo "$work/bundle.crt" "${run[@]}"
