"""The application as a native Wayland client, under weston's headless
compositor and with no X display at all: GTK picks Wayland by itself, as in
a Wayland session. Seen from outside X: the compositor's record of the
window, the page's own beacons, the recording opener, the notification
server on the private bus, and the exit status."""

import os
import pathlib
import subprocess

import pytest

from bridge_helpers import invoke_js, settle
from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until
from rig.wayland import Weston, toplevel_requests_in
from test_notifications import LISTEN, REGISTER_TYPES, MockServer, wait_events

SHOTS = pathlib.Path(os.environ.get("VEL_E2E_SHOTS", "/tmp/shots"))
TITLE = "VELTRANO AI"
IDENTIFIER = "ai.veltrano.app"
QUIT = ["gdbus", "call", "--session", "--dest", IDENTIFIER, "--object-path", "/ai/veltrano/app",
        "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"]


# The same requests as weston 10 and weston 14 log them (14 names the
# client's process), beside lines that are not top-level requests.
PROTOCOL_LOGS = {
    "weston 10": """\
[10:00:00.001][proto] client 0x55d0a1 rq xdg_wm_base@12.get_xdg_surface(new id xdg_surface@14, wl_surface@13)
[10:00:00.002][proto] client 0x55d0a1 rq xdg_toplevel@15.set_title("VELTRANO AI")
[10:00:00.003][proto] client 0x55d0a1 ev xdg_toplevel@15.configure(0, 0, array)
[10:00:00.004][proto] client 0x55d0a1 rq xdg_surface@14.set_window_geometry(0, 0, 1280, 800)
[10:00:00.005][proto] client 0x55d0a1 rq xdg_toplevel@15.destroy()
""",
    "weston 14": """\
[2026-12-18 00:49:37.663][proto] client 0x55d0a1 (PID 9891) rq xdg_wm_base@12.get_xdg_surface(new id xdg_surface@14, wl_surface@13)
[2026-12-18 00:49:37.663][proto] client 0x55d0a1 (PID 9891) rq xdg_toplevel@15.set_title("VELTRANO AI")
[2026-12-18 00:49:37.663][proto] client 0x55d0a1 (PID 9891) ev xdg_toplevel@15.configure(0, 0, array)
[2026-12-18 00:49:37.663][proto] client 0x55d0a1 (PID 9891) rq xdg_surface@14.set_window_geometry(0, 0, 1280, 800)
[2026-12-18 00:49:37.664][proto] client 0x55d0a1 (PID 9891) rq xdg_toplevel@15.destroy()
""",
}


@pytest.mark.parametrize("version", sorted(PROTOCOL_LOGS))
def test_the_rig_reads_window_requests_from_either_log_format(version):
    assert toplevel_requests_in(PROTOCOL_LOGS[version]) == [
        ("0x55d0a1", "xdg_toplevel", "set_title", "VELTRANO AI"),
        ("0x55d0a1", "xdg_surface", "set_window_geometry", (0, 0, 1280, 800)),
        ("0x55d0a1", "xdg_toplevel", "destroy", ()),
    ]


@pytest.fixture
def weston(request, rig):
    compositor = Weston(rig.profile.runtime, rig.folder / "weston.log")
    yield compositor
    failed = any(getattr(request.node, f"rep_{when}", None) is not None
                 and getattr(request.node, f"rep_{when}").failed for when in ("setup", "call"))
    if failed:
        shot = compositor.screenshot(rig.folder / "wayland.png")
        print(f"\nwayland screenshot: {shot}; compositor log: {compositor.log}")
    compositor.stop()


def start(rig, weston, path="/"):
    app = rig.launch_product(**weston.env())
    load = rig.world.wait_for_beacon(lambda b: b["top"] and b["href"] == APP_URL + path.lstrip("/"),
                                     event="load", host=APP_HOST, timeout=90)
    return app, load


def page(rig, script, host=APP_HOST, timeout=30):
    return rig.world.eval(script, host=host, timeout=timeout)


def link_pixels(screenshot):
    """How many pixels of the shot have the default colour of an unvisited
    link, i.e. how much of the start page's link text was drawn."""
    done = subprocess.run(["convert", str(screenshot), "-fuzz", "12%", "-fill", "black",
                           "+opaque", "#0000ee", "-fill", "white", "-opaque", "#0000ee",
                           "-format", "%[fx:round(mean*w*h)]", "info:"],
                          capture_output=True, text=True, timeout=60, check=True)
    return int(done.stdout)


def our_windows(weston):
    return [w for w in weston.toplevels() if w.get("app_id") == IDENTIFIER]


def test_native_window_with_title_content_size_and_page_flag(rig, product, weston):
    app, load = start(rig, weston)
    assert (load["innerWidth"], load["innerHeight"]) == (1280, 820)
    assert load["flagAtStart"] is True
    # The compositor's view: one window of ours, titled and sized for the page.
    window = wait_until(lambda: (lambda w: w[0] if len(w) == 1 and "geometry" in w[0] else None)(
        our_windows(weston)), 20, "the window's geometry", weston.toplevels)
    assert window["title"] == TITLE
    width, height = window["geometry"][2:]
    assert width == 1280 and height >= 820
    # The page flag is there again after a reload in the window.
    rig.world.act("location.reload()", host=APP_HOST)
    again = rig.world.wait_for_beacon(lambda b: b["top"], event="load", host=APP_HOST,
                                      after=load.time, timeout=60)
    assert again["doc"] != load["doc"] and again["flagAtStart"] is True
    assert "cannot open display" not in app.stderr()
    # The page's pixels reach the compositor (its links are drawn), whether
    # or not it takes DMA-BUF buffers (weston's headless back end does not).
    def drawn():
        shot = weston.screenshot(rig.folder / "painted.png")
        return shot if shot and link_pixels(shot) > 100 else None
    shot = wait_until(drawn, 20, "the page's links on the compositor's output")
    SHOTS.mkdir(parents=True, exist_ok=True)
    print(f"\nscreenshot under Wayland: {shot.replace(SHOTS / 'wayland.png')}")


@pytest.mark.parametrize("written, opened", [
    ("https://outside.example/page?q=1#top", "https://outside.example/page?q=1#top"),
    ("mailto:someone@outside.example", "mailto:someone@outside.example"),
])
def test_outside_addresses_open_outside_and_sign_in_stays(rig, product, weston, written, opened):
    app, load = start(rig, weston)
    rig.world.act(f"location.href = {written!r}", host=APP_HOST)
    assert rig.opener.wait_opened(1) == [opened]
    assert page(rig, "[__rig.doc, location.href]") == [load["doc"], load["href"]]
    assert rig.world.requests_to("outside.example") == []

    rig.world.act("location.href = 'https://login.veltauth.io/?from=app'", host=APP_HOST)
    sign_in = rig.world.wait_for_beacon(event="load", host="login.veltauth.io", timeout=30)
    assert sign_in["top"] is True and sign_in["href"] == "https://login.veltauth.io/?from=app"
    assert rig.opener.opened() == [opened]
    assert app.running()


def test_bridge_answers_the_hosted_app_and_refuses_others(rig, product, weston):
    start(rig, weston)
    call = lambda command, args=None: page(rig, settle(invoke_js(command, args), 10000))  # noqa: E731
    assert call("plugin:app|version") == {"state": "resolved", "value": "1.0.1"}
    assert call("plugin:window|get_all_windows") == {"state": "resolved", "value": ["main"]}
    assert call("plugin:window|scale_factor") == {"state": "resolved", "value": 1}
    assert call("plugin:opener|open_url", {"url": "https://outside.example/"}) == {
        "state": "rejected", "error": "Command plugin:opener|open_url not allowed by ACL"}


def test_notifications_reach_the_server_and_clicks_reach_the_page(rig, product, weston):
    server = MockServer(rig)
    try:
        start(rig, weston)
        wait_until(lambda: page(rig, "Notification.permission") == "granted", 20,
                   "the permission to be granted")
        page(rig, REGISTER_TYPES)
        page(rig, LISTEN % '"wayland"')
        page(rig, 'new Notification("From Wayland", {body: "hello", actionTypeId: "single"}); true')
        shown = server.wait_notifications(1)[0]
        assert (shown["summary"], shown["body"]) == ("From Wayland", "hello")
        assert shown["hints"]["desktop-entry"] == IDENTIFIER
        assert shown["actions"][0:2] == ["default", ""] and shown["actions"][3::2] == ["Open"]
        server.invoke_action(shown["id"], "default")  # a click on its body
        [(tag, event)] = wait_events(rig, 1)
        assert tag == "wayland" and event["actionId"] == "tap"
    finally:
        server.stop()


def test_second_launch_keeps_one_window_and_quit_exits_zero(rig, product, weston):
    first, _ = start(rig, weston)
    loads = len(rig.world.requests_to(APP_HOST, "/"))
    second = rig.launch_product(**weston.env())
    assert second.wait_exit(30) == 0
    assert first.running() and len(our_windows(weston)) == 1
    assert len(rig.world.requests_to(APP_HOST, "/")) == loads

    helpers = {name for _, name in first.webkit_processes()}
    assert {"WebKitWebProcess", "WebKitNetworkProcess"} <= helpers
    # The desktop's Quit (a dock's or a shell's menu) reaches the application
    # through its exported actions.
    done = rig.run(QUIT)
    assert done.returncode == 0, done.stderr
    assert first.wait_exit(30) == 0
    wait_until(lambda: first.webkit_processes() == [], 15, "the web processes to end",
               first.webkit_processes)
    assert "Gtk-CRITICAL" not in first.stderr()
