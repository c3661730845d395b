#!/usr/bin/env bash
# Builds the demo variant (same code; the hosted address and the sign-in
# suffix point at local names) and starts it against a local stand-in of the
# hosted application served over HTTPS on loopback. Run as root on a desktop
# session: the stand-in's certificate authority is trusted only inside a
# private mount namespace made for the demo, never system-wide.
# This is NOT the product build: the window title says "(demo)".
# VELTRANO_DEMO_BUILD_DIR names another build directory for the demo variant
# (default build/demo); it is configured with the demo settings.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
command -v openssl >/dev/null || apt-get install -y -q openssl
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
  scripts/install-deps.sh --tests
  run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
echo "Demo on https://$app_host:8443/ — close the window to end it."
unshare -m sh -c 'mount --bind "$1" /etc/ssl/certs/ca-certificates.crt && shift && exec "$@"' \
  demo "$work/bundle.crt" "${run[@]}"
