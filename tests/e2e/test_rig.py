"""The rig proves itself with webkit-reference, a bare WebKit program: if
these fail, the application's end-to-end results mean nothing."""

import subprocess
import time

import pytest
from Xlib import X
from Xlib.display import Display as Xdisplay

from rig import x11
from rig.certs import SYSTEM_BUNDLE
from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until


@pytest.mark.parametrize("url, host", [
    (APP_URL, APP_HOST),                            # CONNECT tunnel, test CA trusted
    ("https://login.veltauth.io/", "login.veltauth.io"),
    ("http://outside.example/", "outside.example"),  # plain http through http_proxy
])
def test_pages_load_through_the_proxy_and_beacon(rig, reference, url, host):
    app = rig.launch_reference(url)
    load = rig.world.wait_for_beacon(event="load", host=host, timeout=60)
    assert load["href"] == url and load["top"] is True
    assert host in rig.proxy.hosts()
    # The command channel reaches the page that beaconed.
    assert rig.world.eval("location.host", host=host) == host
    assert rig.world.eval("Promise.resolve(6 * 7)", host=host) == 42
    app.close()
    assert app.wait_exit(30) == 0


def test_certificates_are_checked_and_the_test_ca_stays_private(rig, reference):
    # Without the namespace's bundle the same launch must fail the handshake:
    # the trust comes from the bundle, not from lax checking.
    app = rig.launch_reference(APP_URL, trust=False)
    rig.world.wait_for_tls_failure(timeout=60)  # the client broke the handshake off
    assert rig.world.requests_to(APP_HOST) == []
    app.kill()
    # The machine's own bundle never holds the test CA.
    ca = rig.pki.ca_cert.read_text().strip()
    assert ca not in SYSTEM_BUNDLE.read_text()


def test_cookie_with_max_age_survives_a_restart(rig, reference):
    rig.world.route(APP_HOST, "/", body=rig.world.site_file(APP_HOST, "index.html"), headers={
        "Set-Cookie": ["kept=1; Max-Age=3600; Path=/; Secure", "session=1; Path=/; Secure"]})
    first = rig.launch_reference()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    first.close()
    assert first.wait_exit(30) == 0

    second = rig.launch_reference()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60, after=second.started)
    cookies = [r.cookie() for r in rig.world.requests_to(APP_HOST, "/")]
    assert cookies[0] == "" and "kept=1" in cookies[-1]
    # A session cookie does not outlive the process: the second run really is new.
    assert "session=1" not in cookies[-1]
    second.close()
    assert second.wait_exit(30) == 0


def test_window_close_ends_the_program_and_its_helpers(rig, reference):
    app = rig.launch_reference()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    assert app.title() == "webkit-reference"
    assert app.geometry()["width"] == 1280 and app.geometry()["height"] == 820
    helpers = {name for _, name in app.webkit_processes()}
    assert {"WebKitWebProcess", "WebKitNetworkProcess"} <= helpers
    app.close()
    assert app.wait_exit(30) == 0
    wait_until(lambda: app.webkit_processes() == [], 15, "web-view helpers to exit",
             app.webkit_processes)


def test_real_clicks_and_keys_reach_the_page(rig, reference):
    app = rig.launch_reference(APP_URL + "input.html")
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    app.click(150, 120)
    pressed = rig.world.wait_for_beacon(event="pressed", host=APP_HOST)
    assert pressed["trusted"] is True and (pressed["x"], pressed["y"]) == (150, 120)
    app.click(150, 220)
    # Focus reaches the field through the web process; keys sent before it
    # arrives would go nowhere.
    wait_until(lambda: rig.world.eval("document.activeElement.id", host=APP_HOST) == "field",
               20, "the field to take focus")
    app.type("hello rig")
    app.key("Return")
    submitted = rig.world.wait_for_beacon(event="submitted", host=APP_HOST)
    assert submitted["value"] == "hello rig"


def test_screenshot_shows_the_page(rig, reference, tmp_path):
    rig.world.route(APP_HOST, "/", body="<!doctype html><body style='background:#ff00ff'>"
                    "<script src='/__rig/probe.js'></script></body>")
    rig.launch_reference()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    shot = tmp_path / "screen.png"

    def pixel():
        assert rig.screenshot(shot)
        return subprocess.run(["convert", str(shot), "-format", "%[hex:p{640,400}]", "info:"],
                              capture_output=True, text=True, check=True).stdout.upper()
    # The frame reaches the screen some time after the load event.
    wait_until(lambda: pixel().startswith("FF00FF"), 20, "the page's colour on screen", pixel)


@pytest.mark.parametrize("address", [
    "https://x.example/",
    "http://x.example/path?q=1#frag",
    "mailto:someone@x.example",
    "tel:+15550100",
])
def test_recording_opener_records_what_xdg_open_opens(rig, address):
    done = rig.run(["xdg-open", address])
    assert done.returncode == 0, done.stderr
    assert rig.opener.wait_opened(1) == [address]


def test_recording_opener_can_keep_xdg_open_waiting(rig):
    rig.opener.set_delay(2)
    started = time.monotonic()
    done = rig.run(["xdg-open", "https://slow.example/"])
    assert done.returncode == 0, done.stderr
    assert time.monotonic() - started >= 2.0
    assert rig.opener.opened() == ["https://slow.example/"]


def test_every_close_request_reaches_its_window(xserver):
    # The rig asks windows to close from a connection it opens for the
    # purpose and closes at once; the X server drops what such a connection
    # sent but it had not yet processed, unless the sender waits for it. A
    # plain client counts what arrives: with a mere flush about one request
    # in a hundred (idle) to one in ten (busy) was lost.
    receiver = Xdisplay(xserver.display)
    try:
        screen = receiver.screen()
        window = screen.root.create_window(0, 0, 10, 10, 0, screen.root_depth)
        receiver.sync()
        sent = 500
        for _ in range(sent):
            x11.request_close(xserver.display, window.id)
        arrived = 0

        def all_arrived():
            nonlocal arrived
            while receiver.pending_events():
                if receiver.next_event().type == X.ClientMessage:
                    arrived += 1
            return arrived == sent
        try:
            wait_until(all_arrived, 10, "every close request to arrive")
        except TimeoutError:
            pytest.fail(f"{sent - arrived} of {sent} close requests were lost")
    finally:
        receiver.close()
