"""A page that asks to print again and again cannot hold the user in the
print dialog: the first request shows it, and once the user has closed it the
page's further requests are ignored for a while (3 s, then 6 s, ...), during
which the page answers and no print window is up."""

import json
import time

import pytest

from rig import x11
from rig.hosts import APP_HOST
from rig.waiting import wait_until

PROBE = "<script src='/__rig/probe.js'></script>"
PRINT_TITLE = "Print"

ASK_FOR_EVER = ("(async () => { for (;;) { print(); "
                "await new Promise((r) => setTimeout(r, 300)); } })();")

# Where the asking page runs: frames that may print. (The top document of
# the test's pages keeps a request of the rig open, and WebKit holds a print
# request back until a document has loaded in full.)
ROWS = {
    "data-frame": "",
    "sandboxed-frame-with-modals": "allow-scripts allow-modals",
}


def start(rig):
    rig.world.route(APP_HOST, "/", body=f"<!doctype html><html><head>{PROBE}</head>"
                    "<body>printable</body></html>")
    app = rig.launch_product()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    return app


def begin_asking(rig, sandbox):
    frame_source = "data:text/html," + f"<script>{ASK_FOR_EVER}</script>"
    script = f"""(() => {{
        const frame = document.createElement("iframe");
        {"" if not sandbox else f"frame.sandbox = {json.dumps(sandbox)};"}
        frame.src = {json.dumps(frame_source)};
        document.body.append(frame);
        return true;
    }})()"""
    assert rig.world.eval(script, host=APP_HOST) is True


def print_windows(rig):
    return rig.visible_windows(PRINT_TITLE)


def dismiss(rig):
    """Close the print window as a person does, with the title bar's button."""
    window = wait_until(lambda: print_windows(rig) or None, 30, "the print window")[0]
    x11.request_close(rig.display, window)
    wait_until(lambda: window not in print_windows(rig), 15, "the print window to close")


def stays_away(rig, seconds):
    """No print window for `seconds`, and the page answers meanwhile."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        assert print_windows(rig) == [], "the print window came back at once"
        assert rig.world.eval("1 + 1", host=APP_HOST, timeout=5) == 2
        time.sleep(0.2)


@pytest.mark.parametrize("sandbox", ROWS.values(), ids=ROWS.keys())
def test_a_page_cannot_hold_the_user_in_the_print_dialog(rig, product, sandbox):
    app = start(rig)
    begin_asking(rig, sandbox)
    # The page's first request is shown: printing on request works.
    dismiss(rig)
    stays_away(rig, 2.5)
    # Asked again after the quiet time, shown again, then a longer quiet time.
    dismiss(rig)
    stays_away(rig, 4.5)
    app.key("ctrl+q")
    assert app.wait_exit(15) == 0
