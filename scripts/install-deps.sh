#!/usr/bin/env bash
# Installs what building (and, with --tests, testing) needs, from the
# release's own packages: Debian 12 (bookworm) or 13 (trixie). Run as root.
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config git
  libgtk-4-dev libwebkitgtk-6.0-dev libxcb1-dev nlohmann-json3-dev libicu-dev libpng-dev
  libgtest-dev xdg-utils
)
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
if [[ "${1:-}" == "--tests" ]]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
