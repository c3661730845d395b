#!/usr/bin/env bash
# What a Mac runs first, in one command (macOS only; nothing of it can run on
# the Linux machines that build this project):
#   1. builds the bundle with the README's steps (build/macos);
#   2. builds and runs the platform-free unit tests (build/macos-tests);
#   3. checks the bundle: the program loads libraries from /usr/lib and
#      /System only (otool -L), Info.plist passes plutil -lint and the
#      bundle check, and an ad-hoc signature verifies (codesign);
#   4. builds the demo variant's bundle (build/macos-demo), serves the local
#      stand-in of the hosted application (demo/) on loopback, launches the
#      .app for a few seconds, checks that its window is on screen, asks it
#      to quit as the menu's Quit does and checks that it exits with 0.
# Needs Xcode's command-line tools and, from Homebrew, cmake ninja
# nlohmann-json icu4c googletest (brew install ...), plus python3 and openssl.
# With password-less sudo (a hosted CI runner), the stand-in's certificate
# authority is trusted and its host names resolved for the run and removed
# afterwards; without, the page may show a certificate or name error, which
# the window check does not depend on.
# VEL_MACOS_CHECK_SECONDS: how long the application runs before it is asked
# to quit (default 5).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
cd "$(dirname "$0")/.."

for argument in "$@"; do
  case "$argument" in
    -h|--help) script_usage; exit 0 ;;
    *) echo "unknown option '$argument' (scripts/macos-check.sh --help)" >&2; exit 2 ;;
  esac
done

if [[ "$(uname -s)" != Darwin ]]; then
  echo "macos-check: runs on macOS only (on Linux: tools/check-macos.sh)" >&2
  exit 2
fi

seconds=${VEL_MACOS_CHECK_SECONDS:-5}
app_name="VELTRANO AI.app"
demo_identifier=ai.veltrano.demo
app_host=app.veltrano.localhost
sign_in_host=login.veltauth.localhost
port=8443
failed=0

step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "macos-check FAILED: $*" >&2
  failed=1
}

PKG_CONFIG_PATH="$(brew --prefix icu4c)/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
export PKG_CONFIG_PATH

step "1. the bundle, as the README builds it"
cmake -S . -B build/macos -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=OFF
cmake --build build/macos
app="build/macos/bundle/$app_name"
[[ -d "$app" ]] || { echo "macos-check FAILED: no $app" >&2; exit 1; }

step "2. the platform-free unit tests"
cmake -S . -B build/macos-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELTRANO_COCOA=OFF -DVELTRANO_GTK=OFF -DVELTRANO_TESTS=ON
cmake --build build/macos-tests
ctest --test-dir build/macos-tests -LE e2e --output-on-failure || fail "unit tests"

# Every library the program loads comes with the system.
check_links() {
  local program=$1 library
  while read -r library _; do
    case "$library" in
      /usr/lib/* | /System/*) ;;
      *) fail "$program loads $library, from outside /usr/lib and /System" ;;
    esac
  done < <(otool -L "$program" | tail -n +2)
}

# Checks one bundle: its links, Info.plist and an ad-hoc signature.
check_bundle() {
  local bundle=$1 executable
  executable="$bundle/Contents/MacOS/$(/usr/libexec/PlistBuddy -c 'Print :CFBundleExecutable' \
    "$bundle/Contents/Info.plist")"
  check_links "$executable"
  plutil -lint "$bundle/Contents/Info.plist" || fail "plutil -lint $bundle/Contents/Info.plist"
  codesign --force --sign - "$bundle" || fail "ad-hoc signing $bundle"
  codesign --verify --strict --verbose=2 "$bundle" || fail "codesign --verify $bundle"
}

step "3. the bundle's links, Info.plist and signature"
check_bundle "$app"
python3 tools/macos-check/check_bundle.py "$app" || fail "the bundle check"

step "4. the demo variant, launched against the local stand-in"
cmake --preset demo -B build/macos-demo
cmake --build build/macos-demo
demo_app="build/macos-demo/bundle/$app_name"
check_bundle "$demo_app"

work=$(mktemp -d)
hosts_added=0
ca_trusted=0
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
  [[ -n "${server_pid:-}" ]] && kill "$server_pid" 2>/dev/null
  [[ -n "${app_pid:-}" ]] && kill "$app_pid" 2>/dev/null
  if ((ca_trusted)); then
    sudo -n security remove-trusted-cert -d "$work/ca.pem" || true
  fi
  if ((hosts_added)); then
    sudo -n sed -i '' '/# veltrano macos-check$/d' /etc/hosts || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=VELTRANO AI macos-check CA" \
  -keyout "$work/ca.key" -out "$work/ca.pem" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=$app_host" -keyout "$work/server.key" \
  -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:%s,DNS:%s\nextendedKeyUsage=serverAuth\n' "$app_host" "$sign_in_host" \
  >"$work/ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 2 -extfile "$work/ext" -out "$work/server.pem" 2>/dev/null
if sudo -n true 2>/dev/null; then
  printf '127.0.0.1 %s %s # veltrano macos-check\n' "$app_host" "$sign_in_host" |
    sudo -n tee -a /etc/hosts >/dev/null && hosts_added=1
  sudo -n security add-trusted-cert -d -r trustRoot -k /Library/Keychains/System.keychain \
    "$work/ca.pem" && ca_trusted=1
else
  echo "macos-check: no password-less sudo: the stand-in's CA is not trusted for this run"
fi

python3 demo/serve.py --port "$port" --cert "$work/server.pem" --key "$work/server.key" \
  --app-host "$app_host" --sign-in-host "$sign_in_host" &
server_pid=$!
for _ in $(seq 150); do
  kill -0 "$server_pid" 2>/dev/null || { echo "macos-check FAILED: the stand-in did not start" >&2; exit 1; }
  nc -z 127.0.0.1 "$port" 2>/dev/null && break
  sleep 0.2
done

"$demo_app/Contents/MacOS/veltrano-ai" >"$work/app.log" 2>&1 &
app_pid=$!
sleep "$seconds"
kill -0 "$app_pid" 2>/dev/null || fail "the application ended before it was asked to quit"

# Windows of the process on screen, at the normal window level. Reading the
# window list needs no accessibility permission (titles would need screen
# recording, and are not read).
windows=$(osascript -l JavaScript - "$app_pid" <<'EOF'
ObjC.import("CoreGraphics");
function run(argv) {
  const pid = parseInt(argv[0], 10);
  const list = ObjC.deepUnwrap(ObjC.castRefToObject(
    $.CGWindowListCopyWindowInfo($.kCGWindowListOptionOnScreenOnly, $.kCGNullWindowID)));
  return list.filter(w => w.kCGWindowOwnerPID === pid && w.kCGWindowLayer === 0).length;
}
EOF
) || windows=0
echo "macos-check: $windows window(s) of the application on screen"
((windows >= 1)) || fail "no window of the application is on screen"

# The quit Apple event ends the application as the menu's Quit does.
osascript -e "tell application id \"$demo_identifier\" to quit" || fail "the quit event was refused"
status=0
for _ in $(seq 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the application did not quit within 10 s"
else
  wait "$app_pid" || status=$?
  app_pid=
  ((status == 0)) || fail "the application exited with status $status on Quit"
fi
if ((failed)); then
  echo "--- the application's output:" >&2
  cat "$work/app.log" >&2
fi

((failed == 0)) && printf '\nmacos-check: the bundle builds, the unit tests pass, the bundle checks hold, and the application shows its window and quits with 0\n'
exit "$failed"
