#!/usr/bin/env bash
# Runs a command of this tree in a Debian 13 (trixie) root, from any Debian
# machine, as root. Default command: the stages of scripts/test.sh that hold
# on Debian 13 (the macOS type check needs Debian 12's GNUstep and glibc, and
# the sanitizer stages run on Debian 12).
#
#   scripts/debian13.sh [--prepare] [COMMAND ARGS...]
#
# The root is made once with debootstrap --variant=minbase and the packages
# of scripts/install-deps.sh --tests, under build/debian13/root (or
# VELTRANO_DEBIAN13_ROOT). --prepare only makes or updates it, and
# bootstraps there the minimal root that the minimal stage installs into.
#
# Inside, the tree is at the same path as outside, so the source is shared,
# but build/ is build/debian13/build: the two releases' builds never mix.
# Mounts live in a private mount namespace and go with the command.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
tree="$(cd "$(dirname "$0")/.." && pwd)"
cd "$tree"
# shellcheck source-path=SCRIPTDIR source=lib/debian.sh
. scripts/lib/debian.sh

release=trixie
state=$tree/build/debian13
root=${VELTRANO_DEBIAN13_ROOT:-$state/root}
mirror=$(debian_mirror)
security=$(debian_security_mirror "$mirror")

prepare_only=0
case "${1:-}" in
  --prepare) prepare_only=1; shift ;;
  -h|--help) script_usage; exit 0 ;;
  -*) echo "unknown option '$1' (scripts/debian13.sh --help)" >&2; exit 2 ;;
esac
(($#)) || set -- scripts/test.sh build unit tidy package e2e minimal

# Runs the rest of the arguments chrooted in the root, in a private mount
# namespace with /proc, /dev, /sys, a fresh /tmp and the tree bound in.
read -r -d '' inner <<'INNER' || true
set -euo pipefail
root=$1 tree=$2 state=$3
shift 3
# The web view's sandbox (bubblewrap) remounts / : it must be a mount point.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/run"
mkdir -p "$root$tree" "$state/build"
mount --bind "$tree" "$root$tree"
mount --bind "$state/build" "$root$tree/build"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cd "$root$tree"
exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  CI="${CI:-}" VELTRANO_DEBIAN_MIRROR="${VELTRANO_DEBIAN_MIRROR:-}" \
  bash -c 'cd "$0" && exec "$@"' "$tree" "$@"
INNER
in_root() {
  unshare --mount --propagation private -- bash -c "$inner" in-root "$root" "$tree" "$state" "$@"
}

mkdir -p "$state"
if [[ ! -e $root/.bootstrapped ]]; then
  echo "== making a Debian 13 root from $mirror (debootstrap --variant=minbase $release)"
  rm -rf "$root"
  mkdir -p "$root"
  debootstrap --variant=minbase "$release" "$root" "$mirror" >"$state/debootstrap.log" 2>&1 ||
    { tail -n 30 "$state/debootstrap.log"; exit 1; }
  cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $release main
deb $mirror $release-updates main
deb $security $release-security main
SOURCES
  touch "$root/.bootstrapped"
fi
# Installs only what is missing, so this is quick once the root is made.
in_root scripts/install-deps.sh --tests

if ((prepare_only)); then
  in_root scripts/check-minimal-debian.sh --prepare
else
  in_root "$@"
fi
