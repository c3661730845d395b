#!/usr/bin/env bash
# Installs the built Debian package with apt into a fresh minimal Debian 12
# (debootstrap --variant=minbase) and shows there that the installed program
# starts and loads the hosted page over verified TLS. Run as root, after the
# ci build. The bootstrapped root is cached under build/minimal (delete it to
# start from scratch); every run unpacks a fresh copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VELTRANO_BUILD_DIR:-$PWD/build/ci}
cache=$PWD/build/minimal
pristine=$cache/bookworm-minbase-root.tar

# The Debian mirror this machine's apt uses, so that CI behind a local
# mirror works the same.
mirror=${VELTRANO_DEBIAN_MIRROR:-}
if [[ -z $mirror ]]; then
  mirror=$(awk '$1 == "URIs:" && $2 !~ /security/ { print $2; exit }' \
             /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
fi
if [[ -z $mirror ]]; then
  mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
             /etc/apt/sources.list 2>/dev/null || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}

if [[ ! -s $pristine ]]; then
  echo "bootstrapping a minimal Debian 12 from $mirror"
  work=$cache/bootstrap
  rm -rf "$work"
  mkdir -p "$work"
  debootstrap --variant=minbase bookworm "$work" "$mirror" >"$cache/debootstrap.log"
  tar -C "$work" -cf "$pristine.part" .
  mv "$pristine.part" "$pristine"
  rm -rf "$work"
fi

# Everything mounted for the root lives in a private mount namespace and
# goes with it.
exec unshare --mount --propagation private -- \
  /usr/bin/python3 tests/minimal/run_installed.py --build "$build" --pristine "$pristine" \
  --mirror "$mirror" "$@"
