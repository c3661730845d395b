"""Quit, Close Window and the title bar's close button end the program
whatever the page does: neither a page that floods the command bridge with
calls nor a print dialog it asked for (which runs a loop of its own) can
hold the exit up. The delay from the key to the end of the process is
printed as a figure; what is asserted is that the program ends with
status 0."""

import time

import pytest

from rig import x11
from rig.hosts import APP_HOST
from rig.waiting import wait_until
from test_notifications import MockServer

PROBE = "<script src='/__rig/probe.js'></script>"

# Calls without end, 500 in flight at a time: notifications, each of which
# the program hands to the notification server on the session bus, whose
# answers keep the main loop busy too.
FLOOD = """(() => {
    window.__answered = 0;
    window.__sent = 0;
    const one = () => (window.__sent++, window.__VELTRANO_BRIDGE__)
        .invoke("plugin:notification|notify", {options: {title: "flood"}})
        .then(() => { window.__answered++; }, () => { window.__answered++; });
    (async () => { for (;;) { await Promise.all(Array.from({length: 500}, one)); } })();
    return true;
})()"""

PRINT_FROM_FRAME = """(() => {
    const frame = document.createElement("iframe");
    frame.src = "data:text/html,<script>print()</" + "script>";
    document.body.append(frame);
    return true;
})()"""

ROWS = {
    "quit-at-rest": ("ctrl+q", None),
    "quit-under-flood": ("ctrl+q", "flood"),
    "quit-with-print-dialog": ("ctrl+q", "print-dialog"),
    "close-window-at-rest": ("ctrl+w", None),
    "close-window-under-flood": ("ctrl+w", "flood"),
    "close-window-with-print-dialog": ("ctrl+w", "print-dialog"),
    "close-button-with-print-dialog": ("close-button", "print-dialog"),
}


@pytest.mark.parametrize("key, hold", ROWS.values(), ids=ROWS.keys())
def test_quit_and_close_window_end_the_program_whatever_the_page_does(rig, product, key, hold):
    server = MockServer(rig)
    rig.world.route(APP_HOST, "/", body=f"<!doctype html><html><head>{PROBE}</head>"
                    "<body>flooding</body></html>")
    app = rig.launch_product()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    app.focus()
    if hold == "print-dialog":
        assert rig.world.eval(PRINT_FROM_FRAME, host=APP_HOST) is True
        wait_until(lambda: rig.visible_windows("Print") or None, 30, "the print window")
    if hold == "flood":
        assert rig.world.eval(FLOOD, host=APP_HOST) is True
        time.sleep(3)  # the flood runs at full speed by now
        sent, answered = rig.world.eval("[window.__sent, window.__answered]", host=APP_HOST,
                                        timeout=20)
        print(f"\n{sent} calls made and {answered} answered in the flood's first 3 s")
        assert sent >= 500
    pressed = time.monotonic()
    if key == "close-button":
        x11.request_close(rig.display, app.window())  # as the title bar's button does
    else:
        app.key(key)
    status = app.wait_exit(30)
    took = time.monotonic() - pressed
    server.stop()
    print(f"\n{key} {hold or 'at rest'}: the process ended "
          f"{took:.2f} s after the key")
    assert status == 0
