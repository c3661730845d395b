"""Hostile pages against the bridge's URL scheme and the notification
service: requests with every kind of body, keyed or not, floods of
requests without the key, and notifications far beyond any sensible size.
On this platform the scheme is not registered: the web view fails every
request on it itself, and the application never sees one. What is
measured is memory and standard error, never time."""

import json
import re

import pytest

from bridge_helpers import KEY_MISMATCH_LINE, REQUEST_FAILS, bridge_key_of, invoke_js, settle
from rig.hosts import APP_HOST
from rig.processes import rss_kib
from test_bridge import FRAMED, OPEN, call, framed_app, page, serve, start
from test_notifications import by_summary, server  # noqa: F401 (a fixture)

LEFT_OUT = re.compile(r"page command refused: (\d+) more bridge key mismatches left out")


def mismatches_written(stderr: str) -> tuple[int, int]:
    """Mismatch lines written, and those the log says it left out."""
    return (stderr.count(KEY_MISMATCH_LINE),
            sum(int(n) for n in LEFT_OUT.findall(stderr)))


# Request bodies a page can give fetch(). WebKitGTK crashed when asked for
# those holding a Blob or a file, and copies any other into the UI process
# before a handler runs: the reason the scheme is not registered here.
BODIES = {
    "blob": "new Blob(['{}'])",
    "json blob": "new Blob(['{}'], {type: 'application/json'})",
    "empty blob": "new Blob([])",
    "file": "new File(['{}'], 'a.json', {type: 'application/json'})",
    "formdata with a blob": "(() => { const f = new FormData(); f.append('a', new Blob(['x']));"
                            " return f; })()",
    "formdata with a file": "(() => { const f = new FormData();"
                            " f.append('a', new File(['x'], 'x.txt')); return f; })()",
    "formdata with text": "(() => { const f = new FormData(); f.append('a', 'x'); return f; })()",
    "text": "'{}'",
    "arraybuffer": "new Uint8Array([123, 125]).buffer",
    "urlsearchparams": "new URLSearchParams('a=1')",
}
ARGUMENTS = "Veltrano-Bridge-Arguments"


def post_js(body: str, mode: str, headers: dict = None) -> str:
    """A POST on the ipc scheme; resolves with what the page could see of
    the answer."""
    return (f"fetch('ipc://localhost/plugin%3Aapp%7Cversion', {{method: 'POST', mode: '{mode}', "
            f"body: {body}, headers: {json.dumps(headers or {})}}})"
            ".then(r => r.text().then(t => [r.type, r.status, t]))")


def test_no_request_of_a_frame_or_the_page_reaches_the_application(rig, product):
    serve(rig, FRAMED, "/inner.html", page("inner"), OPEN)
    framed_app(rig, OPEN)
    app = rig.apps[-1]
    key = bridge_key_of(app.pid)
    before = rss_kib(app.pid)
    # Every body, without the key and with it (a frame of another origin
    # that somehow held it, and the hosted page itself), with and without
    # the arguments header: the web view fails each request itself.
    keyed = {"Veltrano-Bridge-Key": key, "Content-Type": "application/json"}
    for host, top in ((FRAMED, False), (APP_HOST, True)):
        for name, body in BODIES.items():
            for mode, headers in (("no-cors", {}), ("cors", {}), ("cors", keyed),
                                  ("cors", dict(keyed, **{ARGUMENTS: "%7B%7D"}))):
                answer = call(rig, host, post_js(body, mode, headers), top=top)
                assert answer == REQUEST_FAILS, f"{host} {name} {mode} {headers}"
                assert app.running(), f"{host} {name} {mode}"
    print(f"UI process RSS: {before} KiB before, {rss_kib(app.pid)} KiB after")
    # Nothing reached the native side: no mismatch was reported.
    assert mismatches_written(app.stderr()) == (0, 0)
    assert call(rig, APP_HOST, invoke_js("plugin:app|version")) == {
        "state": "resolved", "value": "1.0.1"}


def test_a_body_above_the_cap_is_refused(rig, product):
    app = start(rig, OPEN)
    huge = "{options: {title: 'x'.repeat(5 * 1024 * 1024)}}"
    answer = call(rig, APP_HOST, f"window.__VELTRANO_BRIDGE__.invoke("
                                 f"'plugin:notification|notify', {huge})", wait_ms=30000)
    assert answer == {"state": "rejected", "error": "invalid args for command `notify`: "
                                                    "the arguments are larger than 4194304 bytes"}
    assert app.running()


def test_a_flood_without_the_key_holds_nothing_and_writes_nothing(rig, product):
    serve(rig, FRAMED, "/inner.html", page("inner"), OPEN)
    framed_app(rig, OPEN)
    app = rig.apps[-1]
    flood = """(async (count, size) => {
      const body = 'x'.repeat(size);
      for (let sent = 0; sent < count; sent += 500) {
        const batch = [];
        for (let i = 0; i < 500; i++) {
          batch.push(fetch('ipc://localhost/x', {method: 'POST', mode: 'no-cors', body})
                       .catch(() => null));
        }
        await Promise.all(batch);
      }
      return count;
    })(%d, 50 * 1024)"""
    # A first round lets the process reach its working size.
    assert call(rig, FRAMED, flood % 2000, top=False, wait_ms=600000)["value"] == 2000
    before = rss_kib(app.pid)
    assert call(rig, FRAMED, flood % 20000, top=False, wait_ms=600000)["value"] == 20000
    after = rss_kib(app.pid)
    # Held bodies would be 20,000 x 50 KiB, about 1 GiB.
    print(f"UI process RSS: {before} KiB before 20,000 keyless requests, {after} KiB after")
    assert after - before < 100 * 1024

    # None reached the native side: nothing was reported, not even as a
    # count of lines left out.
    call(rig, FRAMED, "new Promise(r => setTimeout(r, 1100))", top=False)
    assert call(rig, FRAMED, "fetch('ipc://localhost/x', {method: 'POST', mode: 'no-cors'})",
                top=False) == REQUEST_FAILS
    assert mismatches_written(app.stderr()) == (0, 0)
    assert app.running()


def test_notification_payloads_are_bounded(rig, product, server):
    start(rig, OPEN)
    register = ("window.__VELTRANO_BRIDGE__.invoke('plugin:notification|register_action_types',"
                " {types: [{id: 'many', actions: Array.from({length: 20000},"
                " (_, i) => ({id: 'a' + i, title: 'Action ' + i + (i < 20 ? 'l'.repeat(300) : '')}))}]})")
    listen = ("window.__VELTRANO_BRIDGE__.invoke('plugin:notification|register_listener',"
              " {event: 'actionPerformed', handler: window.__VELTRANO_BRIDGE__.channel(() => {})})")
    assert call(rig, APP_HOST, register, wait_ms=30000)["state"] == "resolved"
    assert call(rig, APP_HOST, listen)["state"] == "resolved"
    notify = "window.__VELTRANO_BRIDGE__.invoke('plugin:notification|notify', {options: %s})"
    cases = {
        "huge": "{title: 'huge' + 't'.repeat(2 * 1024 * 1024), body: 'b'.repeat(1024 * 1024)}",
        # A title of emoji cut at the bound keeps whole characters only.
        "emoji": "{title: 'emoji' + '\\u{1F600}'.repeat(1000)}",
        "many": "{title: 'many', actionTypeId: 'many'}",
        "path sound": "{title: 'path sound', sound: '../../../../etc/passwd'}",
        "system sound": "{title: 'system sound', sound: 'Bell'}",
        "theme sound": "{title: 'theme sound', sound: 'message-new-email'}",
    }
    for name, options in cases.items():
        answer = call(rig, APP_HOST, notify % options, wait_ms=30000)
        assert answer == {"state": "resolved", "value": None}, name
    shown = {n["summary"][:5]: n for n in server.wait_notifications(len(cases))}

    huge = shown["huget"]
    assert len(huge["summary"].encode()) == 1024 and len(huge["body"].encode()) == 16 * 1024
    emoji = shown["emoji"]["summary"]
    assert emoji == "emoji" + "\U0001F600" * ((1024 - 5) // 4)
    # The body's action and its empty label, then 16 buttons.
    actions = shown["many"]["actions"]
    assert len(actions) == 2 + 2 * 16
    assert all(len(label.encode()) <= 256 for label in actions[3::2])
    assert shown["path "]["hints"].get("suppress-sound") is True
    assert "sound-name" not in shown["path "]["hints"]
    # A system's own sound name (macOS's "Bell") is handed to the platform.
    assert shown["syste"]["hints"]["sound-name"] == "Bell"
    assert shown["theme"]["hints"]["sound-name"] == "message-new-email"
