"""Quit and Close Window end the program whatever the page does: a page
that floods the command bridge with calls cannot hold the exit up. The delay
from the key to the end of the process is printed, at rest and under the
flood, as a figure; what is asserted is that the program ends with status 0."""

import time

import pytest

from rig.hosts import APP_HOST
from test_notifications import MockServer

PROBE = "<script src='/__rig/probe.js'></script>"

# Calls without end, 500 in flight at a time: notifications, each of which
# the program hands to the notification server on the session bus, whose
# answers keep the main loop busy too.
FLOOD = """(() => {
    window.__answered = 0;
    const one = () => window.__VELTRANO_BRIDGE__
        .invoke("plugin:notification|notify", {options: {title: "flood"}})
        .then(() => { window.__answered++; }, () => { window.__answered++; });
    (async () => { for (;;) { await Promise.all(Array.from({length: 500}, one)); } })();
    return true;
})()"""

ROWS = {
    "quit-at-rest": ("ctrl+q", False),
    "quit-under-flood": ("ctrl+q", True),
    "close-window-at-rest": ("ctrl+w", False),
    "close-window-under-flood": ("ctrl+w", True),
}


@pytest.mark.parametrize("key, flood", ROWS.values(), ids=ROWS.keys())
def test_quit_and_close_window_end_the_program_while_the_page_floods_calls(rig, product, key,
                                                                            flood):
    server = MockServer(rig)
    rig.world.route(APP_HOST, "/", body=f"<!doctype html><html><head>{PROBE}</head>"
                    "<body>flooding</body></html>")
    app = rig.launch_product()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    app.focus()
    if flood:
        assert rig.world.eval(FLOOD, host=APP_HOST) is True
        time.sleep(3)  # the flood runs at full speed by now
        assert rig.world.eval("window.__answered", host=APP_HOST, timeout=20) > 1000
    pressed = time.monotonic()
    app.key(key)
    status = app.wait_exit(60)
    took = time.monotonic() - pressed
    server.stop()
    print(f"\n{key} {'under the flood' if flood else 'at rest'}: the process ended "
          f"{took:.2f} s after the key")
    assert status == 0
