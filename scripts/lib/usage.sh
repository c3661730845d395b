# Sourced by the scripts of scripts/: their --help is the comment at their
# head, from the line after "#!" to the "set -euo pipefail" line.
script_usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
}
