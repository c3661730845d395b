"""The page through assistive technology: with the accessibility bus running
(at-spi2-core's launcher on the test's private session bus), a client of
that bus -- what a screen reader is -- reads the window and its menu, the
page's heading and a button's name out of the application, and presses the
button.

The page's own tree lives in the web process; GTK hands it to the desktop's
tree only from GTK 4.14 on (its AT-SPI socket, which WebKit uses when built
against it). Debian 12 has GTK 4.8: there the page stays out of reach, and
the page test is an expected failure that turns into an error the day the
platform closes the gap."""

import json
import pathlib
import subprocess

import pytest

from rig.hosts import APP_HOST, APP_URL
from rig.platform import gtk_version
from rig.waiting import wait_until

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
CLIENT = pathlib.Path(__file__).with_name("rig") / "atspi_client.py"
PAGE = """<!doctype html><html lang="en"><head><meta charset="utf-8"><title>a11y</title>
<script src="/__rig/probe.js"></script></head><body>
<h1>Your conversations</h1>
<button id="send" onclick="window.__pressed = (window.__pressed || 0) + 1">Send message</button>
<button aria-label="Attach a file"><svg width="16" height="16"></svg></button>
</body></html>"""


GTK_BRIDGES_WEB_CONTENT = gtk_version() >= (4, 14)


@pytest.fixture
def accessibility_bus(rig):
    try:
        import pyatspi  # noqa: F401  (Debian's python3-pyatspi)
    except ImportError:
        pytest.skip("python3-pyatspi is needed (run with /usr/bin/python3)")
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=rig.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: rig.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                "--object-path", "/org/a11y/bus",
                                "--method", "org.a11y.Bus.GetAddress"]).returncode == 0,
               20, "the accessibility bus")
    yield launcher
    launcher.terminate()
    launcher.wait(10)


def read_through_atspi(rig, button):
    done = rig.run(["/usr/bin/python3", str(CLIENT), "veltrano-ai", button], timeout=60,
                   GTK_A11Y=None, NO_AT_BRIDGE=None)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def start(rig):
    rig.world.route(APP_HOST, "/", body=PAGE)
    app = rig.launch_product(GTK_A11Y=None, NO_AT_BRIDGE=None)
    rig.world.wait_for_beacon(lambda b: b["top"] and b["href"] == APP_URL, event="load",
                              host=APP_HOST, timeout=90)
    return app


def test_screen_reader_finds_the_window_and_its_menu(rig, product, accessibility_bus):
    start(rig)
    seen = wait_until(lambda: (lambda r: r if r["menu_items"] else None)(
        read_through_atspi(rig, "")), 30, "the application's tree")
    assert seen["frames"] == ["VELTRANO AI"]
    assert seen["menu_items"][:2] == ["VELTRANO AI", "File"]


@pytest.mark.xfail(not GTK_BRIDGES_WEB_CONTENT, strict=True,
                   reason="GTK before 4.14 cannot bridge the web process's accessible tree")
@pytest.mark.long
def test_screen_reader_reads_the_heading_and_presses_the_button(rig, product, accessibility_bus):
    app = start(rig)
    # The web process publishes the page's tree a moment after the load.
    last = {}

    def read():
        last.update(read_through_atspi(rig, "Send message"))
        return dict(last) if last["headings"] and last["activated"] else None
    seen = wait_until(read, 60 if GTK_BRIDGES_WEB_CONTENT else 15, "the page's heading and button through AT-SPI", lambda: last)
    assert {"name": "Your conversations", "level": "1"} in seen["headings"]
    assert {"name": "Send message"} in seen["buttons"]
    assert {"name": "Attach a file"} in seen["buttons"]  # a name given only by aria-label
    wait_until(lambda: rig.world.eval("window.__pressed || 0", host=APP_HOST) >= 1, 20,
               "the button's press to reach the page")
    assert rig.world.eval("window.__pressed", host=APP_HOST) == 1
    assert app.running()
