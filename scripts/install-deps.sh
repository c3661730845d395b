#!/usr/bin/env bash
# Installs what building needs, from the release's own packages: Debian 12
# (bookworm) or 13 (trixie). Only the installation needs root: run it as
# root, or as a user who may use sudo (it asks sudo for apt-get alone).
#
#   scripts/install-deps.sh [--display | --tests]
#
# --display adds what starting the window on a virtual X display needs
# (xvfb-run, and dbus-run-session for a login without a session bus); --tests adds every test tool
# (clang 19, lintian, GNUstep, gdb, ...). Packages that are
# already installed are not asked for again.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"

usage() {
  script_usage
}

# ca-certificates: the program reaches the hosted application over verified
# TLS, and without the bundle every page fails with a certificate error.
build_packages=(
  cmake ninja-build g++ pkg-config git
  libgtk-4-dev libwebkitgtk-6.0-dev libxcb1-dev nlohmann-json3-dev libicu-dev libpng-dev
  libgtest-dev xdg-utils ca-certificates
)
display_packages=(xvfb xauth dbus-daemon)
test_packages=(
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-x11 openssl
  python3 python3-pytest python3-pytest-xdist python3-xlib python3-dbusmock dunst
  desktop-file-utils appstream dpkg-dev file libbenchmark-dev
  ca-certificates weston libglib2.0-bin at-spi2-core python3-pyatspi lintian debootstrap
  clang-19 libc++-19-dev libc++abi-19-dev libgnustep-gui-dev libgnustep-base-dev
  libblocksruntime-dev libplist-utils icnsutils
  openbox hunspell-en-us gdb clang-tidy-19
  shellcheck python3-yaml python3-gi gir1.2-gtk-4.0 gir1.2-webkit-6.0
)

packages=("${build_packages[@]}")
for argument in "$@"; do
  case "$argument" in
    --display) packages+=("${display_packages[@]}") ;;
    --tests) packages+=("${test_packages[@]}") ;;
    -h|--help) usage; exit 0 ;;
    *) echo "unknown option '$argument' (scripts/install-deps.sh --help)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || {
    echo "install-deps: these packages are missing and installing them needs root (or sudo):" >&2
    echo "  ${missing[*]}" >&2
    exit 1
  }
  echo "install-deps: installing with sudo: ${missing[*]}" >&2
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
