"""The page command bridge in the real web view, against hostile pages: what
the hosted application may call, what every other page and frame gets, and
that the bridge key stays out of reach. On this platform every call goes as
a message from the first on and the ipc scheme does not exist, whatever the
page's content security policy: each test that concerns the transport runs
for a page without a policy and for one whose policy blocks ipc:."""

import json
import time

import pytest

from bridge_helpers import (ALLOWED_IDS, KEY_MISMATCH_LINE, NO_IPC_CSP, REQUEST_FAILS,
                            bridge_key_of, invoke_js, raw_ipc_answer_js, raw_ipc_js,
                            raw_message_js, settle)
from rig.hosts import APP_HOST, APP_URL

OUTSIDE = "outside.example"
SIGN_IN = "login.veltauth.io"
FRAMED = "accounts.veltauth.io"
PROBE_PAGE = ("<!doctype html><meta charset='utf-8'><title>{title}</title>"
              "<script src='/__rig/probe.js'></script><body>{body}</body>")
# A page without a content security policy, and one whose policy blocks ipc:.
OPEN, NO_IPC = "no policy", "policy blocks ipc"
POLICIES = [OPEN, NO_IPC]


def page(title: str, body: str = "") -> str:
    return PROBE_PAGE.format(title=title, body=body)


def serve(rig, host: str, path: str, body: str, policy: str):
    headers = {"Content-Security-Policy": NO_IPC_CSP} if policy == NO_IPC else {}
    rig.world.route(host, path, body=body, headers=headers)


def start(rig, policy: str, path: str = "/", body: str = None):
    """Launch the application on the hosted app's page at `path`."""
    serve(rig, APP_HOST, path, body or page("hosted app"), policy)
    if path != "/":
        serve(rig, APP_HOST, "/", f"<script>location.replace('{path}')</script>", policy)
    app = rig.launch_product()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60,
                              predicate=lambda b: b["href"] == APP_URL.rstrip("/") + path)
    return app


def call(rig, host: str, expression: str, top: bool = True, wait_ms: int = 10000) -> dict:
    return rig.world.eval(settle(expression, wait_ms), host=host, top=top,
                          timeout=wait_ms / 1000 + 20)


def assert_no_request_transport(rig):
    """Whatever the page's policy, no request on the ipc scheme gets through,
    so the answers it got came as messages."""
    assert call(rig, APP_HOST, raw_ipc_js("plugin:app|version", None)) == REQUEST_FAILS


@pytest.mark.parametrize("policy", POLICIES)
def test_hosted_app_reads_the_app_identity(rig, product, policy):
    start(rig, policy)
    for command, expected in [("plugin:app|version", "1.0.1"), ("plugin:app|name", "VELTRANO AI"),
                              ("plugin:app|supports_multiple_windows", False),
                              ("plugin:window|get_all_windows", ["main"])]:
        assert call(rig, APP_HOST, invoke_js(command)) == {"state": "resolved", "value": expected}
    title = call(rig, APP_HOST, invoke_js("plugin:window|title"))
    assert title["state"] == "resolved" and title["value"].startswith("VELTRANO AI")
    # Admitted, but not built by this shell.
    assert call(rig, APP_HOST, invoke_js("plugin:tray|new")) == {
        "state": "rejected", "error": "Command new not found"}
    # Not granted, not a service command.
    assert call(rig, APP_HOST, invoke_js("plugin:window|set_size", {"width": 10})) == {
        "state": "rejected", "error": "Command plugin:window|set_size not allowed by ACL"}
    assert call(rig, APP_HOST, invoke_js("greet")) == {
        "state": "rejected", "error": "Command greet not found"}
    assert_no_request_transport(rig)


@pytest.mark.parametrize("policy", POLICIES)
def test_opener_command_is_refused_and_nothing_opens(rig, product, policy):
    start(rig, policy)
    refused = call(rig, APP_HOST, invoke_js("plugin:opener|open_url",
                                            {"url": "https://outside.example/"}))
    assert refused == {"state": "rejected",
                       "error": "Command plugin:opener|open_url not allowed by ACL"}
    time.sleep(1.5)  # an opener started anyway would have recorded by now
    assert rig.opener.opened() == []


@pytest.mark.parametrize("policy", POLICIES)
def test_sign_in_page_in_the_window_is_refused_every_command(rig, product, policy):
    start(rig, policy)
    serve(rig, SIGN_IN, "/", page("sign in"), policy)
    rig.world.act(f"location.href = 'https://{SIGN_IN}/'", host=APP_HOST)
    rig.world.wait_for_beacon(event="load", host=SIGN_IN, timeout=30)
    everything = ("Promise.all(" + json.dumps(ALLOWED_IDS) + ".map(id => "
                  "window.__VELTRANO_BRIDGE__.invoke(id, {}).then(v => 'resolved ' + id, e => e)))")
    answers = call(rig, SIGN_IN, everything, wait_ms=30000)
    assert answers["state"] == "resolved"
    assert answers["value"] == [f"Command {i} not allowed by ACL" for i in ALLOWED_IDS]


def framed_app(rig, policy: str):
    """The hosted app with a cross-origin iframe of another site: a sign-in
    host, since the navigation policy sends every outside address, in any
    frame, out of the application."""
    body = page("framed", f"<iframe id='f' src='https://{FRAMED}/inner.html'></iframe>")
    start(rig, policy, "/framed.html", body)
    rig.world.wait_for_beacon(event="load", host=FRAMED, timeout=30,
                              predicate=lambda b: b["top"] is False)


@pytest.mark.parametrize("policy", POLICIES)
def test_cross_origin_iframe_gets_no_admitted_call_through_either_transport(rig, product,
                                                                            policy):
    # The frame itself may fetch ipc: in both cases.
    serve(rig, FRAMED, "/inner.html", page("inner"), OPEN)
    framed_app(rig, policy)
    key = bridge_key_of(rig.apps[-1].pid)
    guess = "0" * 20 if key != "0" * 20 else "1" * 20
    # The bridge script runs in top frames only: no bridge object here.
    assert rig.world.eval("typeof window.__VELTRANO_BRIDGE__", host=FRAMED, top=False) == \
        "undefined"
    before = rig.apps[-1].stderr().count(KEY_MISMATCH_LINE)

    # Requests on the ipc scheme fail in the web view itself, with no key,
    # a guessed one or even the real one: the application never sees them.
    for key_sent in (None, guess, key):
        for command in ("plugin:app|version", "plugin:notification|notify"):
            assert call(rig, FRAMED, raw_ipc_answer_js(command, key_sent),
                        top=False) == REQUEST_FAILS

    # The message handler lives in the bridge's own script world: no frame
    # can post to it, whatever key or origin it would send.
    for key_sent in (None, guess, key):
        assert call(rig, FRAMED, raw_message_js("plugin:app|version", key_sent, APP_URL[:-1]),
                    top=False, wait_ms=2500) == {"state": "rejected",
                                                 "error": "no message handler here"}
    # Nothing reached the native side, so nothing was reported.
    assert rig.apps[-1].stderr().count(KEY_MISMATCH_LINE) - before == 0
    # Meanwhile the hosted page itself is still served.
    assert call(rig, APP_HOST, invoke_js("plugin:app|version")) == {
        "state": "resolved", "value": "1.0.1"}


@pytest.mark.parametrize("policy", POLICIES)
def test_wrong_key_gets_no_reply_and_one_line_without_the_key(rig, product, policy):
    app = start(rig, policy)
    key = bridge_key_of(app.pid)
    wrong = key[:-1] + ("0" if key[-1] != "0" else "1")
    # A request fails in the web view; page script cannot reach the message
    # handler at all: the bridge's own sender, in a script world of its own,
    # adds the key. Neither reaches the native side.
    raw = raw_ipc_answer_js("plugin:app|version", wrong)
    assert call(rig, APP_HOST, raw, wait_ms=3000) == REQUEST_FAILS
    raw = raw_message_js("plugin:app|version", wrong, APP_URL[:-1])
    assert call(rig, APP_HOST, raw, wait_ms=3000) == {"state": "rejected",
                                                      "error": "no message handler here"}
    lines = [line for line in app.stderr().splitlines() if line.strip()]
    assert lines.count(KEY_MISMATCH_LINE) == 0
    assert not any(key in line or wrong in line for line in lines)
    # The right key still works from the same page, through the bridge.
    assert call(rig, APP_HOST, invoke_js("plugin:app|version"))["value"] == "1.0.1"


KEY_HUNT = r"""(async () => {
  const seen = [];
  // Getters a page could plant where the bridge's dictionaries would look.
  for (const name of ["body", "cache", "credentials", "headers", "integrity", "keepalive",
                      "method", "mode", "priority", "redirect", "referrer", "referrerPolicy",
                      "signal", "window", "duplex", "toJSON", "then"]) {
    Object.defineProperty(Object.prototype, name, {configurable: true, get() {
      try { seen.push(JSON.stringify(Object.entries(this))); } catch (e) { seen.push(String(e)); }
      return undefined;
    }});
  }
  const origFetch = window.fetch;
  window.fetch = function () { seen.push(JSON.stringify([...arguments])); return origFetch.apply(this, arguments); };
  let reply;
  try { reply = await window.__VELTRANO_BRIDGE__.invoke("plugin:app|version", {}); }
  finally {
    for (const name of ["body", "cache", "credentials", "headers", "integrity", "keepalive",
                        "method", "mode", "priority", "redirect", "referrer", "referrerPolicy",
                        "signal", "window", "duplex", "toJSON", "then"]) {
      delete Object.prototype[name];
    }
  }
  // Every function the page can reach from window, one level deep.
  const sources = [];
  const visit = (value) => {
    if (typeof value === "function") {
      try { sources.push(Function.prototype.toString.call(value)); } catch (e) {}
    }
  };
  for (const name of Object.getOwnPropertyNames(window)) {
    let value; try { value = window[name]; } catch (e) { continue; }
    visit(value);
    if (value && (typeof value === "object" || typeof value === "function") && name.startsWith("__")) {
      for (const inner of Object.getOwnPropertyNames(value)) {
        try { visit(value[inner]); } catch (e) {}
      }
    }
  }
  return {reply, seen, sources, dom: document.documentElement.outerHTML,
          bridgeFrozen: Object.isFrozen(window.__VELTRANO_BRIDGE__),
          names: Object.keys(window.__VELTRANO_BRIDGE__)};
})()"""


@pytest.mark.parametrize("policy", POLICIES)
def test_bridge_key_is_nowhere_a_page_or_the_output_shows(rig, product, policy):
    app = start(rig, policy)
    key = bridge_key_of(app.pid)
    hunt = rig.world.eval(KEY_HUNT, host=APP_HOST, timeout=30)
    assert hunt["reply"] == "1.0.1"
    assert hunt["bridgeFrozen"] is True and sorted(hunt["names"]) == ["channel", "invoke"]
    assert len(hunt["sources"]) > 100  # the walk really saw the page's functions
    assert not [s for s in hunt["sources"] if key in s]
    assert key not in hunt["dom"]
    assert not [s for s in hunt["seen"] if key in s]
    # The planted getters and the replaced fetch stay in this page; end the
    # process rather than ask the page to close.
    app.kill()
    assert key not in app.stdout() and key not in app.stderr()
