#!/usr/bin/env bash
# The whole application (GTK backend included) built with AddressSanitizer
# and UndefinedBehaviorSanitizer, run through the end-to-end tests of what a
# page can reach: the bridge for pages with and without a policy on ipc:,
# hostile messages and requests, a hostile frame on the bridge's scheme,
# notifications, navigation, the page scripts, mail addresses,
# print requests, quitting under a flood of calls, the page that a dead
# web process leaves and a notification answered while the X server is
# stopped.
# WebKit's own processes are not sanitized. Every launch writes its reports
# into one folder; a test after which a report exists fails with it, and so does a
# report left at the end. Run as root, after scripts/install-deps.sh --tests
# and the ci build (the bare reference program comes from there). The tests
# run on VEL_E2E_WORKERS workers (pytest-xdist; default 2), each worker's
# reports in a folder of its own.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
cd "$(dirname "$0")/.."

for argument in "$@"; do
  case "$argument" in
    -h|--help) script_usage; exit 0 ;;
    *) echo "unknown option '$argument' (scripts/test-sanitized-app.sh --help)" >&2; exit 2 ;;
  esac
done

cmake --preset asan-app >/dev/null
cmake --build --preset asan-app --target veltrano-ai

logs="$PWD/build/asan-app/sanitizer-logs"
rm -rf "$logs"
VELTRANO_BIN="$PWD/build/asan-app/veltrano-ai" \
VELTRANO_REFERENCE_BIN="$PWD/build/ci/webkit-reference" \
VEL_E2E_SANITIZER_LOGS="$logs" \
VEL_E2E_ARTIFACTS="$PWD/build/asan-app/e2e-artifacts" \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider -n "${VEL_E2E_WORKERS:-2}" --durations=10 \
    tests/e2e/test_bridge.py tests/e2e/test_hostile_messages.py tests/e2e/test_hostile_requests.py \
    tests/e2e/test_notifications.py tests/e2e/test_navigation.py tests/e2e/test_page_scripts.py \
    tests/e2e/test_print_requests.py tests/e2e/test_media_requests.py tests/e2e/test_quit_under_load.py \
    tests/e2e/test_activation_tokens.py \
    tests/e2e/test_opening_outside.py::test_a_mail_address_reaches_the_mail_program_without_attachment_fields \
    tests/e2e/test_desktop_citizen.py::test_a_web_process_that_keeps_dying_brings_the_page_back_later_each_time \
    tests/e2e/test_desktop_citizen.py::test_answering_a_notification_while_the_x_server_is_stopped_keeps_the_window_answering \
    tests/e2e/test_bridge_bounds.py tests/e2e/test_notification_bounds.py tests/e2e/test_hostile_frame.py

if [[ -n $(find "$logs" -name "*san.*" -print -quit 2>/dev/null) ]]; then
  echo "sanitizer reports:"
  find "$logs" -name "*san.*" | sort | while read -r report; do
    echo "== $report"
    tail -c 6000 "$report"
  done
  exit 1
fi
echo "no sanitizer reports"
