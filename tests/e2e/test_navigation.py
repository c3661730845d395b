"""Navigation in the application's window: what stays, what is refused and
opened outside through the real xdg-open (which starts the session's
recording handler), and that opening outside never holds the window up."""

import pathlib
import random
import time

import pytest

from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until


def start(rig):
    """The application on its start page; the page's first load beacon."""
    app = rig.launch_product()
    load = rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=90)
    return app, load


def page(rig, script):
    return rig.world.eval(script, host=APP_HOST)


def navigate(rig, address_js):
    """Assign the page's location to the value of `address_js`, a moment after
    the command has answered (a page that leaves cancels the answer's request)."""
    page(rig, f"setTimeout(() => {{ location.href = {address_js}; }}, 500), null")


def assert_page_stayed(rig, load):
    """Same document, same place, same history: the refusal left no trace."""
    assert page(rig, "[__rig.doc, location.href, history.length]") == [
        load["doc"], load["href"], load["historyLength"]]


def assert_nothing_opened(rig, settle=1.0):
    time.sleep(settle)  # the handler would have been started by now
    assert rig.opener.opened() == []


@pytest.mark.parametrize("written, opened", [
    ("https://outside.example/page?q=1#top", "https://outside.example/page?q=1#top"),
    # The policy hands over the address as serialised, not as written.
    ("HTTPS://Outside.Example:443/a b", "https://outside.example/a%20b"),
    ("http://app.veltrano.ai/", "http://app.veltrano.ai/"),
    ("https://veltauth.io/", "https://veltauth.io/"),
    ("https://evilveltauth.io/", "https://evilveltauth.io/"),
    ("https://app.veltrano.ai.evil.ai/", "https://app.veltrano.ai.evil.ai/"),
    ("mailto:someone@outside.example", "mailto:someone@outside.example"),
])
def test_top_level_navigation_outside_is_refused_and_opened(rig, product, written, opened):
    app, load = start(rig)
    navigate(rig, repr(written))
    assert rig.opener.wait_opened(1) == [opened]
    assert_page_stayed(rig, load)
    assert rig.world.requests_to("outside.example") == []
    # Opening outside leaves no trace of its own either.
    assert "Launcher" not in app.stderr()


def test_outside_iframe_is_refused_and_opened(rig, product):
    _, load = start(rig)
    page(rig, """(() => {
        const frame = document.createElement("iframe");
        frame.src = "https://outside.example/framed";
        document.body.append(frame);
    })()""")
    assert rig.opener.wait_opened(1) == ["https://outside.example/framed"]
    assert rig.world.requests_to("outside.example") == []
    assert_page_stayed(rig, load)


def test_page_internal_frames_load(rig, product):
    start(rig)
    loaded = page(rig, """new Promise((resolve, reject) => {
        const seen = new Set();
        addEventListener("message", (e) => {
            seen.add(e.data);
            if (seen.size === 2) resolve([...seen].sort());
        });
        const html = "<script>parent.postMessage(KIND, '*')<" + "/script>";
        const data = document.createElement("iframe");
        data.src = "data:text/html," + encodeURIComponent(html.replace("KIND", "'data'"));
        const blob = document.createElement("iframe");
        blob.src = URL.createObjectURL(new Blob([html.replace("KIND", "'blob'")],
                                                {type: "text/html"}));
        const blank = document.createElement("iframe");
        blank.id = "blank";
        blank.src = "about:blank";
        document.body.append(data, blob, blank);
        setTimeout(() => reject(new Error("frames seen: " + [...seen])), 15000);
    })""")
    assert loaded == ["blob", "data"]
    # about:blank is same-origin and empty; a refused load would leave nothing
    # to tell, so the handler staying idle is the proof.
    assert page(rig, "document.getElementById('blank').contentDocument.URL") == "about:blank"
    assert_nothing_opened(rig)


def test_sign_in_host_loads_in_the_window(rig, product):
    start(rig)
    navigate(rig, "'https://login.veltauth.io/?from=app'")
    load = rig.world.wait_for_beacon(event="load", host="login.veltauth.io", timeout=30)
    assert load["top"] is True
    assert load["href"] == "https://login.veltauth.io/?from=app"
    assert_nothing_opened(rig, settle=0.5)


@pytest.mark.parametrize("target, opened", [
    # What the page script routes is an address the page has parsed, so it
    # leaves exactly as written...
    ("https://outside.example/search?q=a+b&lang=fr&x=%C3%A9#results", None),
    ("mailto:someone@outside.example?subject=Hello%20there", None),
    # ... and a hand-written one leaves in its parsed form.
    ("https://outside.example/caf\u00e9 \u20ac", "https://outside.example/caf%C3%A9%20%E2%82%AC"),
])
def test_link_routing_opens_exactly_the_target(rig, product, target, opened):
    _, load = start(rig)
    navigate(rig, f"'veltrano-open:' + encodeURIComponent({target!r})")
    assert rig.opener.wait_opened(1) == [opened or target]
    assert_page_stayed(rig, load)


def runs_xdg_open(pid):
    """xdg-open is a shell script: its name is in argv[1], not argv[0]."""
    try:
        argv = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
    except OSError:
        return False
    return any(part.endswith(b"/xdg-open") for part in argv[:2])


# One link over the whole page: a real click anywhere follows it.
WHOLE_PAGE_LINK = """<!doctype html><html><head><meta charset="utf-8">
<script src="/__rig/probe.js"></script>
<style>html, body { margin: 0; height: 100%; } a { display: block; height: 100%; }</style>
</head><body><a href="/page2.html">Page two</a></body></html>"""


def command_name(pid):
    """The kernel's name of the process; unlike cmdline, still there for a zombie."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return ""
    return stat[stat.index("(") + 1:stat.rindex(")")]


def test_window_keeps_working_while_the_handler_runs(rig, product):
    rig.world.route(APP_HOST, "/", body=WHOLE_PAGE_LINK)
    app, _ = start(rig)
    rig.opener.set_delay(10)  # a browser that takes its time
    navigate(rig, "'https://outside.example/slow'")
    # xdg-open waits for the handler; the window must not wait for xdg-open.
    wait_until(lambda: any(runs_xdg_open(pid) for pid in app.tree()), 10,
               "xdg-open to run under the application")
    started = time.monotonic()
    # A real click, somewhere new (a pointer already on the spot stalls xdotool's --sync).
    app.click(random.randrange(100, 1100), random.randrange(100, 700))
    loaded = wait_for_page2(rig, started)
    # Had the window waited for xdg-open, the handler would have finished first.
    assert rig.opener.opened() == [], "the next page loaded only after the handler ended"
    elapsed = loaded.time - started
    # A figure, not a limit: timing on a shared machine is no test.
    print(f"\nclick to load of the next page while the handler sleeps: {elapsed * 1000:.0f} ms")
    assert rig.opener.wait_opened(1, timeout=30) == ["https://outside.example/slow"]
    # Once it has finished, xdg-open is reaped: no process and no zombie left.
    wait_until(lambda: not any(command_name(pid) == "xdg-open" for pid in app.tree()), 10,
               "xdg-open to be reaped", lambda: [(p, command_name(p)) for p in app.tree()])


def wait_for_page2(rig, after):
    return rig.world.wait_for_beacon(event="load", host=APP_HOST, after=after, timeout=20,
                                     predicate=lambda b: b["href"] == APP_URL + "page2.html")
