# Sourced by the scripts that make Debian roots: which release this machine
# runs, and which mirror its apt uses (so that a machine behind a local
# mirror bootstraps from that mirror too).

# The running release's code name ("bookworm", "trixie").
debian_codename() {
  local VERSION_CODENAME=""
  # shellcheck disable=SC1091
  . /etc/os-release
  echo "${VERSION_CODENAME:?/etc/os-release names no release}"
}

# The main archive's address: VELTRANO_DEBIAN_MIRROR, else the first
# non-security source of apt's configuration, else deb.debian.org.
debian_mirror() {
  local mirror=${VELTRANO_DEBIAN_MIRROR:-}
  if [[ -z $mirror ]]; then
    mirror=$(awk '$1 == "URIs:" && $2 !~ /security/ { print $2; exit }' \
               /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  fi
  if [[ -z $mirror ]]; then
    mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' \
               /etc/apt/sources.list 2>/dev/null || true)
  fi
  echo "${mirror:-http://deb.debian.org/debian}"
}

# The security archive beside a main archive's address.
debian_security_mirror() {
  local mirror=$1
  case $mirror in
    */debian) echo "${mirror}-security" ;;
    *) echo "http://deb.debian.org/debian-security" ;;
  esac
}
