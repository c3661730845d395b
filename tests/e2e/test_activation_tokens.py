"""The desktop's permission to come to the front, handed to what the opener
starts: a token obtained for a click of the user, at that moment, reaches
the opened program; an opening that no user input led to carries none, and
neither does a token the application was itself started with (used once
already). Under X11 (Xvfb) and as a Wayland client of weston, whose seat is
the X server's pointer; each row opens one address and reads the recording
handler's environment."""

import random
import re

import pytest

from rig.app import xdotool
from rig.hosts import APP_HOST
from rig.waiting import wait_until
from rig.wayland import Weston

OUTSIDE = "https://outside.example/opened"
# One link over the whole page: a real click anywhere in it follows it.
WHOLE_PAGE_LINK = f"""<!doctype html><html><head><meta charset="utf-8">
<script src="/__rig/probe.js"></script>
<style>html, body {{ margin: 0; height: 100%; }} a {{ display: block; height: 100%; }}</style>
</head><body><a href="{OUTSIDE}">Outside</a></body></html>"""
# What the launcher that started the application handed it: it must never
# reach a program the application starts.
STALE = {"DESKTOP_STARTUP_ID": "stale-from-launcher", "XDG_ACTIVATION_TOKEN": "stale-from-launcher"}
# The roads out that no input of the user led to.
SCRIPTED = {
    "script": f"location.href = {OUTSIDE!r}",
    "window.open": f"window.open({OUTSIDE!r}); null",
}
WESTON_SIZE = (1400, 1000)


class X11Desktop:
    name = "x11"

    def __init__(self, rig):
        self.rig = rig

    def launch(self):
        self.app = self.rig.launch_product(**STALE)
        self.app.window()
        return self.app

    def click_page(self):
        # Below the menubar, somewhere new (a pointer already on the spot
        # stalls xdotool's --sync).
        self.app.click(random.randrange(100, 1100), random.randrange(100, 700))

    def expected_token(self, app):
        # GDK's X11 startup identifier: program-pid-host-binary-sequence_TIMEt,
        # stamped with the time of the user's last input.
        return {"DESKTOP_STARTUP_ID": re.compile(rf"^veltrano-ai-{app.pid}-.+_TIME[1-9][0-9]*$")}


class WaylandDesktop:
    name = "wayland"

    def __init__(self, rig):
        self.rig = rig
        self.weston = Weston(rig.profile.runtime, rig.folder / "weston.log",
                             width=WESTON_SIZE[0], height=WESTON_SIZE[1], x_display=rig.display)

    def launch(self):
        self.app = self.rig.launch_product(**STALE, **self.weston.env())
        return self.app

    def click_page(self):
        # The kiosk shell fills weston's output with the window; weston's
        # output is an X window whose pointer is the compositor's seat.
        output = wait_until(lambda: self.rig.visible_windows() or None, 20, "weston's window")[0]
        x = random.randrange(200, WESTON_SIZE[0] - 200)
        y = random.randrange(300, WESTON_SIZE[1] - 200)
        xdotool("mousemove", "--window", str(output), "--sync", str(x), str(y),
                display=self.rig.display)
        xdotool("click", "1", display=self.rig.display)

    def expected_token(self, app):
        # GTK asks the compositor through xdg_activation_v1 (or Mutter's
        # gtk_shell1) and makes no token of its own. weston offers neither
        # (Debian 12's weston 10 and Debian 13's weston 14): the honest
        # expectation there is none, and a token would have come from
        # somewhere else.
        offered = self.weston.offered_globals()
        assert "xdg_wm_base" in offered, "the compositor's registry was not logged"
        if "xdg_activation_v1" in offered:
            return {name: re.compile(r"^\S+$") for name in STALE}
        return {}

    def stop(self):
        self.weston.stop()


DESKTOPS = {"x11": X11Desktop, "wayland": WaylandDesktop}

# desktop, what leads to the opening, whether the user's input did.
ROWS = [
    ("x11", "click", True),
    ("x11", "script", False),
    ("x11", "window.open", False),
    ("wayland", "click", True),
    ("wayland", "script", False),
]


@pytest.mark.parametrize("desktop_name, road, by_user", ROWS,
                         ids=[f"{d}-{road}" for d, road, _ in ROWS])
def test_only_the_users_openings_carry_a_fresh_token(rig, product, desktop_name, road, by_user):
    rig.world.route(APP_HOST, "/", body=WHOLE_PAGE_LINK)
    desktop = DESKTOPS[desktop_name](rig)
    try:
        app = desktop.launch()
        rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=90)
        if by_user:
            desktop.click_page()
        else:
            rig.world.eval(SCRIPTED[road], host=APP_HOST)
        assert rig.opener.wait_opened(1, timeout=30) == [OUTSIDE]
        activation = rig.opener.starts()[0]["activation"]
        print(f"\n{desktop_name}-{road}: the opened program saw {activation}")
        expected = desktop.expected_token(app) if by_user else {}
        assert set(activation) == set(expected), activation
        for name, pattern in expected.items():
            assert pattern.match(activation[name]), (name, activation[name])
        assert all(value != STALE[name] for name, value in activation.items())
        assert app.running()
    finally:
        if hasattr(desktop, "stop"):
            desktop.stop()
