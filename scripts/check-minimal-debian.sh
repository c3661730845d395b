#!/usr/bin/env bash
# Installs the built Debian package with apt into a fresh minimal root of the
# Debian release this machine runs (debootstrap --variant=minbase) and shows
# there that the installed program starts and loads the hosted page over
# verified TLS. Run as root, after the ci build. The bootstrapped root is
# cached under build/minimal (delete it to start from scratch); every run
# unpacks a fresh copy of it.
#
#   scripts/check-minimal-debian.sh [--prepare] [--remove PACKAGE]...
#
# --prepare only bootstraps the root (CI does it in the background while the
# build runs); a check that starts meanwhile waits for it. --remove takes a
# package out of the root after the installation (to show what it is for).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
cd "$(dirname "$0")/.."

build=${VELTRANO_BUILD_DIR:-$PWD/build/ci}
cache=$PWD/build/minimal
# shellcheck source-path=SCRIPTDIR source=lib/debian.sh
. scripts/lib/debian.sh
release=$(debian_codename)
mirror=$(debian_mirror)
pristine=$cache/$release-minbase-root.tar

prepare_only=0
case "${1:-}" in
  --prepare) prepare_only=1; shift ;;
  -h|--help) script_usage; exit 0 ;;
esac
# Every other option is refused before anything is made.
rest=("$@")
while ((${#rest[@]})); do
  case "${rest[0]}" in
    --remove) ((${#rest[@]} >= 2)) || { echo "--remove needs a package" >&2; exit 2; }
              rest=("${rest[@]:2}") ;;
    *) echo "unknown option '${rest[0]}' (scripts/check-minimal-debian.sh --help)" >&2; exit 2 ;;
  esac
done

mkdir -p "$cache"
exec {lock}>"$cache/.lock"
flock "$lock"
if [[ ! -s $pristine ]]; then
  echo "bootstrapping a minimal Debian ($release) from $mirror"
  work=$cache/bootstrap
  rm -rf "$work"
  mkdir -p "$work"
  debootstrap --variant=minbase "$release" "$work" "$mirror" >"$cache/debootstrap.log"
  tar -C "$work" -cf "$pristine.part" .
  mv "$pristine.part" "$pristine"
  rm -rf "$work"
fi
flock --unlock "$lock"
((prepare_only)) && exit 0

# Everything mounted for the root lives in a private mount namespace and
# goes with it.
exec unshare --mount --propagation private -- \
  /usr/bin/python3 tests/minimal/run_installed.py --build "$build" --pristine "$pristine" \
  --mirror "$mirror" --release "$release" "$@"
