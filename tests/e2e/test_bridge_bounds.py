"""The bridge's bounds where a page's input enters, end to end: the size of
what a page hands to the bridge's message sender (any script of the top
document can) and to the bridge itself, identifiers above their bound, and
calls made while a policy from a <meta> tag blocks ipc: under the page.
Memory is read from /proc (the UI process's peak) and printed; the
assertions leave a wide margin."""

import json

import pytest

from bridge_helpers import NO_IPC_CSP, bridge_key_of, invoke_js
from rig.hosts import APP_HOST, APP_URL
from test_bridge import OPEN, POLICIES, SIGN_IN, call, page, serve, start
from test_notifications import MockServer

LIMIT = 4 << 20  # the documented bound of a command's arguments, in bytes
TOO_LARGE = ("invalid args for command `version`: the arguments are larger than "
             f"{LIMIT} bytes")
IDENTIFIER_BOUND = 1024  # the documented bound of a command identifier, in bytes
TOO_LONG = f"the command identifier is longer than {IDENTIFIER_BOUND} bytes"


def identifier_js(size: int, unit: str = "v") -> str:
    """An identifier "plugin:app|vvv..." of exactly `size` bytes of UTF-8."""
    width = len(unit.encode())
    assert (size - 11) % width == 0
    return f"'plugin:app|' + {json.dumps(unit)}.repeat({(size - 11) // width})"


def not_allowed(size: int, unit: str = "v") -> str:
    return f"Command plugin:app|{unit * ((size - 11) // len(unit.encode()))} not allowed by ACL"


# (identifier, the answer's text): one text for every identifier above the
# bound, in bytes of UTF-8, whoever calls and however.
IDENTIFIERS = [
    ("at the bound", identifier_js(IDENTIFIER_BOUND), not_allowed(IDENTIFIER_BOUND)),
    ("one byte over", identifier_js(IDENTIFIER_BOUND + 1), TOO_LONG),
    ("two-byte characters over, string length under",
     identifier_js(IDENTIFIER_BOUND + 1, "\u00e9"), TOO_LONG),
    ("1 MB", identifier_js(11 + (1 << 20)), TOO_LONG),
    ("96 MiB", identifier_js(11 + (96 << 20)), TOO_LONG),
]


def status_kib(pid: int, field: str) -> int:
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError(f"no {field}")


def cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / 100


def event_js(cmd: str, args_js: str) -> str:
    """A call event dispatched by page script itself, straight to the
    bridge's sender; resolves with the reply envelope it gets back."""
    return f"""new Promise(resolve => {{
      const id = 900 + Math.floor(Math.random() * 1e6);
      window.addEventListener('veltrano-bridge-reply', e => {{
        const reply = JSON.parse(e.detail);
        if (reply.id === id) resolve(JSON.parse(reply.envelope));
      }});
      window.dispatchEvent(new CustomEvent('veltrano-bridge-call', {{detail: JSON.stringify(
        {{id, cmd: {cmd}, args: {args_js}}})}}));
    }})"""


def sized_args(size: int, unit: str = "x") -> str:
    """An arguments text of exactly `size` bytes of UTF-8: {"a":"xxx..."}."""
    width = len(unit.encode())
    assert (size - 8) % width == 0
    return f"'{{\"a\":\"' + {json.dumps(unit)}.repeat({(size - 8) // width}) + '\"}}'"


# (what the page hands to the sender, the reply envelope). Sizes straddle
# the bound in bytes of UTF-8, which is not the page's string length.
EVENTS = [
    ("at the bound", "'plugin:app|version'", sized_args(LIMIT),
     {"ok": True, "value": "1.0.1"}),
    ("one byte over", "'plugin:app|version'", sized_args(LIMIT + 1),
     {"ok": False, "error": TOO_LARGE}),
    ("two-byte characters over, string length under", "'plugin:app|version'",
     sized_args(LIMIT + 2, "\u00e9"), {"ok": False, "error": TOO_LARGE}),
    ("96 MiB", "'plugin:app|version'", "'x'.repeat(96 << 20)", {"ok": False, "error": TOO_LARGE}),
] + [(f"identifier {name}", cmd, "'{}'", {"ok": False, "error": text})
      for name, cmd, text in IDENTIFIERS]


@pytest.mark.parametrize("where", ["sign-in page", "hosted page"])
def test_an_oversized_event_is_refused_by_the_sender_and_costs_the_ui_nothing(rig, product,
                                                                              where):
    app = start(rig, OPEN)
    host = APP_HOST
    if where == "sign-in page":
        # A page with no grants at all: the sender still adds the key.
        serve(rig, SIGN_IN, "/", page("sign in"), OPEN)
        rig.world.act(f"location.href = 'https://{SIGN_IN}/'", host=APP_HOST)
        rig.world.wait_for_beacon(event="load", host=SIGN_IN, timeout=30)
        host = SIGN_IN
    peak_before = status_kib(app.pid, "VmHWM")
    cpu_before = cpu_seconds(app.pid)
    for name, cmd, args, expected in EVENTS:
        if where == "sign-in page" and expected["ok"]:
            expected = {"ok": False, "error": "Command plugin:app|version not allowed by ACL"}
        answer = call(rig, host, event_js(cmd, args), wait_ms=60000)
        assert answer == {"state": "resolved", "value": expected}, name
    peak_after = status_kib(app.pid, "VmHWM")
    cpu_after = cpu_seconds(app.pid)
    print(f"UI process peak (VmHWM): {peak_before} KiB before, {peak_after} KiB after; "
          f"UI CPU {cpu_after - cpu_before:.2f} s")
    # Held or parsed, the 96 MiB texts alone would cost several hundred MiB.
    assert peak_after - peak_before < 96 * 1024
    assert app.running()


@pytest.mark.parametrize("policy", POLICIES)
def test_the_page_side_refuses_what_the_native_side_would(rig, product, policy):
    app = start(rig, policy)
    peak_before = status_kib(app.pid, "VmHWM")
    cases = [
        ("{a: 'x'.repeat((4 << 20) - 8)}", {"state": "resolved", "value": "1.0.1"}),
        ("{a: 'x'.repeat((4 << 20) - 7)}", {"state": "rejected", "error": TOO_LARGE}),
        ("{a: '\\u00e9'.repeat(3 << 20)}", {"state": "rejected", "error": TOO_LARGE}),
        ("{a: 'x'.repeat(96 << 20)}", {"state": "rejected", "error": TOO_LARGE}),
    ]
    for args, expected in cases:
        expression = f"window.__VELTRANO_BRIDGE__.invoke('plugin:app|version', {args})"
        assert call(rig, APP_HOST, expression, wait_ms=60000) == expected, args
    for name, identifier, text in IDENTIFIERS:
        expression = f"window.__VELTRANO_BRIDGE__.invoke({identifier}, {{}})"
        assert call(rig, APP_HOST, expression, wait_ms=60000) == {
            "state": "rejected", "error": text}, name
    peak_after = status_kib(app.pid, "VmHWM")
    print(f"UI process peak (VmHWM): {peak_before} KiB before, {peak_after} KiB after")
    assert peak_after - peak_before < 96 * 1024


@pytest.mark.parametrize("what", ["300 MiB event", "keyless 300 MiB request body"])
def test_the_cost_of_300_mib_is_measured(rig, product, what):
    """Figures, not a pass/fail bound: the UI process's peak memory, its CPU
    time and how long its main loop was kept from a bridge call. The request
    fails in the web view (the scheme is not registered here)."""
    app = start(rig, OPEN)
    if what == "300 MiB event":
        serve(rig, SIGN_IN, "/", page("sign in"), OPEN)
        rig.world.act(f"location.href = 'https://{SIGN_IN}/'", host=APP_HOST)
        rig.world.wait_for_beacon(event="load", host=SIGN_IN, timeout=30)
        host, expression = SIGN_IN, event_js("'plugin:app|version'", "'x'.repeat(300 << 20)")
    else:
        host = APP_HOST
        expression = ("fetch('ipc://localhost/plugin%3Aapp%7Cversion', {method: 'POST', "
                      "mode: 'no-cors', body: 'x'.repeat(300 << 20)}).then(r => r.status)")
    peak_before = status_kib(app.pid, "VmHWM")
    cpu_before = cpu_seconds(app.pid)
    # The page times a bridge call made right after: it waits on the main loop.
    timed = (f"(() => {{ const big = {expression}; const t = performance.now(); "
             "return window.__VELTRANO_BRIDGE__.invoke('plugin:app|version', {})"
             ".catch(e => e).then(v => Promise.all([big.catch(e => String(e)), "
             "performance.now() - t, v])); })()")
    answer = call(rig, host, timed, wait_ms=120000)
    print(f"\n{what}: UI VmHWM {peak_before} -> {status_kib(app.pid, 'VmHWM')} KiB, "
          f"UI CPU {cpu_seconds(app.pid) - cpu_before:.2f} s, "
          f"a bridge call made meanwhile answered after "
          f"{answer.get('value', [None, -1])[1]:.0f} ms; answer {str(answer)[:200]}")
    assert app.running()


# The policy comes from a <meta> tag: WebKit applies it once the parser
# reaches the tag, after the first calls have gone out.
META_POLICY_PAGE = f"""<!doctype html><html><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{NO_IPC_CSP}">
<script>
window.__first = Promise.all([1, 2, 3].map(n => window.__VELTRANO_BRIDGE__.invoke(
  "plugin:notification|notify", {{options: {{title: "first " + n}}}})
  .then(v => ["resolved", v], e => ["rejected", e])));
</script>
<script src="/__rig/probe.js"></script></head><body>meta policy</body></html>"""


def test_first_calls_under_a_meta_policy_run_once_each(rig, product):
    server = MockServer(rig)
    try:
        rig.world.route(APP_HOST, "/", body=META_POLICY_PAGE)
        rig.launch_product()
        rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60,
                                  predicate=lambda b: b["href"] == APP_URL)
        first = rig.world.eval("window.__first", host=APP_HOST, timeout=30)
        assert first == [["resolved", None]] * 3
        assert call(rig, APP_HOST, "new Promise(r => setTimeout(() => "
                                   "r(Notification.permission), 1000))") == {
            "state": "resolved", "value": "granted"}
        server.wait_notifications(3)
        # None ran twice.
        call(rig, APP_HOST, "new Promise(r => setTimeout(r, 1500))")
        assert sorted(n["summary"] for n in server.notifications()) == [
            "first 1", "first 2", "first 3"]
        # Later calls go as messages and still run once.
        assert call(rig, APP_HOST, "window.__VELTRANO_BRIDGE__.invoke('plugin:notification|"
                                   "notify', {options: {title: 'later'}})") == {
            "state": "resolved", "value": None}
        server.wait_notifications(4)
    finally:
        server.stop()
