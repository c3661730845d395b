#!/bin/bash
# Stands in for the system's open service in the opener's tests: writes down
# the arguments it was given and the state it started in to the file named by
# VEL_OPENER_RECORD, then exits with VEL_OPENER_EXIT (default 0).
# bash, not sh: dash clears the signal mask it inherits, hiding what we check.
# The standard streams are read before anything is redirected.
stdin=$(readlink /proc/$$/fd/0)
stdout=$(readlink /proc/$$/fd/1)
stderr=$(readlink /proc/$$/fd/2)
leaked=no
if [ -n "$VEL_LEAKED_FD" ] && [ -e "/proc/$$/fd/$VEL_LEAKED_FD" ]; then leaked=yes; fi
{
  echo "argc=$#"
  for argument in "$@"; do printf 'arg=%s\n' "$argument"; done
  echo "stdin=$stdin"
  echo "stdout=$stdout"
  echo "stderr=$stderr"
  echo "cwd=$(pwd)"
  echo "leaked=$leaked"
  echo "startup=${DESKTOP_STARTUP_ID-<unset>}"
  echo "activation=${XDG_ACTIVATION_TOKEN-<unset>}"
  grep -E '^(SigBlk|SigIgn):' /proc/$$/status
} > "$VEL_OPENER_RECORD"
exit "${VEL_OPENER_EXIT:-0}"
