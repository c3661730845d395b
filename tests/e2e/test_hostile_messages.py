"""Hostile pages against the command bridge's decoding, for a page without a
content security policy and one whose policy blocks ipc: (every call goes
as a message either way on this platform). Every call gets exactly one
answer, a value or a plain text, except a call without the key; nothing a
page sends ends the process; the message handler is out of reach of every
page script; and no page keeps the window from closing."""

import json
import time

import pytest

from bridge_helpers import REQUEST_FAILS, bridge_key_of, invoke_js, raw_ipc_answer_js, settle
from rig.hosts import APP_HOST, APP_URL
from test_bridge import FRAMED, OPEN, POLICIES, call, framed_app, page, serve, start
from test_notifications import MockServer

INVOKE = "window.__VELTRANO_BRIDGE__.invoke"
DEPTH = 64  # the documented nesting bound of a command's arguments


def deep_js(levels: int) -> str:
    """An array `levels` deep, built without recursion."""
    return f"(() => {{ let v = []; for (let i = 1; i < {levels}; i++) v = [v]; return v; }})()"


# (what the page calls, the answer). Texts with a lone surrogate arrive as
# U+FFFD, whatever the policy.
ANSWERS = [
    # A lone surrogate in an argument name or the identifier.
    (f'{INVOKE}("plugin:app|version", {{"\\udc00": 1}})', {"state": "resolved", "value": "1.0.1"}),
    (f'{INVOKE}("plugin:app|\\ud800", {{}})',
     {"state": "rejected", "error": "Command plugin:app|\ufffd not allowed by ACL"}),
    (f'{INVOKE}("\\udc00x\\ud83d", {{}})',
     {"state": "rejected", "error": "Command \ufffdx\ufffd not found"}),
    # A NUL in the identifier: the refusal names the whole identifier.
    (f'{INVOKE}("plugin:app|version\\u0000", {{}})',
     {"state": "rejected", "error": "Command plugin:app|version\x00 not allowed by ACL"}),
    (f'{INVOKE}("\\u0000", {{}})', {"state": "rejected", "error": "Command \x00 not found"}),
    # Arguments that serialise to nothing, or cannot be serialised.
    (f'{INVOKE}("plugin:app|version", () => 1)', {"state": "rejected", "error":
     "invalid args for command `version`: the arguments are not a JSON value"}),
    (f'{INVOKE}("plugin:app|version", Symbol("s"))', {"state": "rejected", "error":
     "invalid args for command `version`: the arguments are not a JSON value"}),
    (f'(() => {{ const a = {{}}; a.a = a; return {INVOKE}("plugin:app|version", a); }})()',
     {"state": "rejected", "error":
      "invalid args for command `version`: the arguments are not a JSON value"}),
    (f'{INVOKE}("plugin:app|version", {{n: 1n}})', {"state": "rejected", "error":
     "invalid args for command `version`: the arguments are not a JSON value"}),
    (f'{INVOKE}("plugin:app|version", {{toJSON() {{ throw new Error("x"); }}}})',
     {"state": "rejected", "error":
      "invalid args for command `version`: the arguments are not a JSON value"}),
    # An identifier that is no text: made one, or refused when it cannot be.
    (f'{INVOKE}(Symbol("s"), {{}})', {"state": "rejected", "error": "Command Symbol(s) not found"}),
    (f'{INVOKE}({{toString() {{ throw new Error("x"); }}}}, {{}})', {"state": "rejected",
     "error": "the command identifier cannot be read as a text"}),
    # Nesting at the bound passes; one level more is an argument error.
    (f'{INVOKE}("plugin:app|version", {{a: {deep_js(DEPTH - 1)}}})',
     {"state": "resolved", "value": "1.0.1"}),
    (f'{INVOKE}("plugin:app|version", {{a: {deep_js(DEPTH)}}})', {"state": "rejected", "error":
     f"invalid args for command `version`: the arguments nest deeper than {DEPTH} levels"}),
    # Larger than the size bound.
    (f'{INVOKE}("plugin:app|version", {{a: "x".repeat(4 << 20)}})', {"state": "rejected",
     "error": "invalid args for command `version`: the arguments are larger than 4194304 bytes"}),
]


@pytest.mark.parametrize("policy", POLICIES)
def test_every_hostile_call_gets_one_plain_answer(rig, product, policy):
    app = start(rig, policy)
    for expression, expected in ANSWERS:
        assert call(rig, APP_HOST, expression, wait_ms=8000) == expected, expression
    # Deep nesting far past the bound, as the page's own value: an argument
    # error (or, where the page's JSON writer gives up first, the same text
    # for arguments that cannot be written), and the process lives on.
    deep = call(rig, APP_HOST, f'{INVOKE}("plugin:app|version", {deep_js(60000)})')
    assert deep["state"] == "rejected"
    assert deep["error"].startswith("invalid args for command `version`: the arguments ")
    assert app.running()
    assert call(rig, APP_HOST, invoke_js("plugin:app|version"))["value"] == "1.0.1"
    # Every answer above came as a message: a request fails in the web view.
    assert call(rig, APP_HOST, raw_ipc_answer_js("plugin:app|version", None),
                wait_ms=2500) == REQUEST_FAILS


@pytest.mark.parametrize("policy", POLICIES)
def test_a_title_cut_in_an_emoji_shows_with_the_replacement_character(rig, product, policy):
    server = MockServer(rig)
    try:
        start(rig, policy)
        sent = call(rig, APP_HOST, f'{INVOKE}("plugin:notification|notify", '
                    '{options: {title: "sur\\ud83d", body: "\\udc00body"}})')
        assert sent == {"state": "resolved", "value": None}
        shown = server.wait_notifications(1)[0]
        assert shown["summary"] == "sur\ufffd"
        assert shown["body"] == "\ufffdbody"
    finally:
        server.stop()


KEYLESS_DEEP = """fetch('ipc://localhost/plugin%3Aapp%7Cversion', {method: 'POST', mode: 'no-cors',
  headers: {'Content-Type': 'text/plain'}, body: '['.repeat(60000) + ']'.repeat(60000)})"""


@pytest.mark.parametrize("policy", POLICIES)
def test_no_frame_reaches_the_message_handler_and_keyless_nesting_ends_nothing(rig, product,
                                                                              policy):
    serve(rig, FRAMED, "/inner.html", page("inner"), OPEN)
    framed_app(rig, policy)
    app = rig.apps[-1]
    key = bridge_key_of(app.pid)
    # Neither the hosted page nor a cross-origin frame sees the handler: it
    # lives in the bridge's own script world.
    for host, top in ((APP_HOST, True), (FRAMED, False)):
        assert rig.world.eval("String(window.webkit && window.webkit.messageHandlers && "
                              "window.webkit.messageHandlers.veltranoBridge)",
                              host=host, top=top) == "undefined"
    # A frame that holds the key (planted here) and claims the hosted
    # application's origin has nobody to hand its message to.
    planted = ("new Promise(r => { window.addEventListener('veltrano-bridge-reply', "
               "e => r(e.detail)); window.dispatchEvent(new CustomEvent("
               "'veltrano-bridge-call', {detail: JSON.stringify({id: 1, "
               "cmd: 'plugin:app|version', args: '{}', key: %s, origin: %s})})); })"
               % (json.dumps(key), json.dumps(APP_URL[:-1])))
    assert call(rig, FRAMED, planted, top=False, wait_ms=2500) == {"state": "pending"}
    # ~60,000 levels of nesting from the frame without the key: the web view
    # fails the request itself, and the process lives on.
    assert call(rig, FRAMED, KEYLESS_DEEP, top=False, wait_ms=2500) == REQUEST_FAILS
    assert app.running()
    assert call(rig, APP_HOST, invoke_js("plugin:app|version")) == {
        "state": "resolved", "value": "1.0.1"}


def test_a_policy_set_later_changes_nothing_and_each_call_runs_once(rig, product):
    """A policy from a <meta> tag that blocks ipc: after the first call has
    gone: calls go as messages from the first on, so each runs once."""
    server = MockServer(rig)
    try:
        start(rig, OPEN)
        assert call(rig, APP_HOST, invoke_js("plugin:app|version"))["value"] == "1.0.1"
        # From now on this document may not fetch ipc:.
        rig.world.eval("(() => { const m = document.createElement('meta');"
                       " m.httpEquiv = 'Content-Security-Policy';"
                       " m.content = \"connect-src 'self'\"; document.head.append(m); })()",
                       host=APP_HOST)
        first = call(rig, APP_HOST, f'{INVOKE}("plugin:notification|notify", '
                     '{options: {title: "once"}})')
        assert first == {"state": "resolved", "value": None}
        later = call(rig, APP_HOST, f'{INVOKE}("plugin:notification|notify", '
                     '{options: {title: "later"}})')
        assert later == {"state": "resolved", "value": None}
        server.wait_notifications(2)
        time.sleep(1)
        assert sorted(n["summary"] for n in server.notifications()) == ["later", "once"]
    finally:
        server.stop()


HOSTILE_GLOBALS = """(() => {
  for (const name of ["body", "cache", "credentials", "headers", "integrity", "keepalive",
                      "method", "mode", "priority", "redirect", "referrer", "referrerPolicy",
                      "signal", "window", "duplex", "toJSON", "then", "detail", "ok"]) {
    Object.defineProperty(Object.prototype, name, {configurable: true, get() { return 1; }});
  }
  window.fetch = () => new Promise(() => {});
  window.addEventListener("beforeunload", e => { e.preventDefault(); e.returnValue = "stay"; });
  window.onunload = () => { for (;;) {} };
  return true;
})()"""


@pytest.mark.parametrize("how", ["window manager", "Close Window", "Quit"])
def test_no_page_keeps_the_program_from_ending(rig, product, how):
    app = start(rig, OPEN)
    # Run once the page has acknowledged it: after it, the page cannot
    # report to the test any more.
    rig.world.act(HOSTILE_GLOBALS, host=APP_HOST)
    time.sleep(1)
    if how == "window manager":
        app.close()
    elif how == "Close Window":
        app.key("ctrl+w")
    else:
        app.key("ctrl+q")
    assert app.wait_exit(30) == 0
