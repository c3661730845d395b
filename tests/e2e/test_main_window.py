"""The application's one window on the hosted application, end to end: the
real executable, the real web view, pages served for app.veltrano.ai."""

import signal
import time

from rig import processes
from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until

TITLE = "VELTRANO AI"
MIN_CONTENT = (380, 560)


def top_load(rig, after=0.0, path=None):
    """The next load of a top document on the hosted application."""
    url = APP_URL + (path or "").lstrip("/") if path is not None else None
    return rig.world.wait_for_beacon(
        lambda b: b["top"] and (url is None or b["href"] == url),
        event="load", host=APP_HOST, timeout=60, after=after)


def page_size(rig):
    return tuple(rig.world.eval("[innerWidth, innerHeight]", host=APP_HOST))


def click_element(rig, app, selector):
    """A real pointer click on the middle of an element of the page."""
    x, y = rig.world.eval(
        f"(r => [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)])"
        f"(document.querySelector({selector!r}).getBoundingClientRect())", host=APP_HOST)
    # The page is the window's lower part (a menubar may sit above it).
    chrome = app.geometry()["height"] - page_size(rig)[1]
    app.click(x, y + chrome)


def test_one_window_titled_with_the_content_size(rig, product):
    app = rig.launch_product()
    load = top_load(rig)
    assert load["href"] == APP_URL
    assert app.title() == TITLE
    assert (load["innerWidth"], load["innerHeight"]) == (1280, 820)
    assert rig.visible_windows() == [app.window()]


def test_content_never_shrinks_below_the_minimum(rig, product):
    app = rig.launch_product()
    top_load(rig)
    chrome = app.geometry()["height"] - 820  # the menubar above the page, if any
    for window_size, seen in [
        ((200, 200), MIN_CONTENT),
        ((1000, 300), (1000, MIN_CONTENT[1])),
        ((300, 900), (MIN_CONTENT[0], 900 - chrome)),
        ((1600, 1000), (1600, 1000 - chrome)),  # no upper limit
    ]:
        app.resize(*window_size)
        wait_until(lambda: page_size(rig) == seen, 20,
                   f"the page to see {seen} after resizing the window to {window_size}",
                   lambda: page_size(rig))


def test_desktop_flag_in_every_top_document_and_no_sub_frame(rig, product):
    app = rig.launch_product()
    first = top_load(rig)
    assert first["flagAtStart"] is True

    rig.world.act("location.reload()", host=APP_HOST)
    reload = top_load(rig, after=first.time)
    assert reload["doc"] != first["doc"] and reload["flagAtStart"] is True

    click_element(rig, app, "#page2")  # a real link click, navigating in the window
    second = top_load(rig, after=reload.time, path="/page2.html")
    assert second["flagAtStart"] is True

    rig.world.act("location.href = '/frame.html'", host=APP_HOST)
    framed = top_load(rig, after=second.time, path="/frame.html")
    assert framed["flagAtStart"] is True
    child = rig.world.wait_for_beacon(lambda b: not b["top"], event="load", host=APP_HOST,
                                      after=second.time)
    assert child["href"] == APP_URL + "child.html"
    assert child["flagAtStart"] == "undefined" and child["flag"] == "undefined"


def test_cookie_with_max_age_is_sent_again_after_a_restart(rig, product):
    rig.world.route(APP_HOST, "/", body=rig.world.site_file(APP_HOST, "index.html"),
                    headers={"Set-Cookie": "desk=42; Max-Age=86400; Path=/; Secure; HttpOnly"})
    first = rig.launch_product()
    top_load(rig)
    first.close()
    assert first.wait_exit(30) == 0

    second = rig.launch_product()
    top_load(rig, after=second.started)
    cookies = [r.cookie() for r in rig.world.requests_to(APP_HOST, "/")]
    assert "desk=42" not in cookies[0] and "desk=42" in cookies[-1]


def test_closing_the_window_exits_zero_and_ends_the_web_processes(rig, product):
    app = rig.launch_product()
    top_load(rig)
    helpers = {name for _, name in app.webkit_processes()}
    assert {"WebKitWebProcess", "WebKitNetworkProcess"} <= helpers
    app.close()
    assert app.wait_exit(30) == 0
    wait_until(lambda: app.webkit_processes() == [], 15, "the web processes to end",
               app.webkit_processes)


def test_second_launch_opens_no_second_window(rig, product):
    first = rig.launch_product()
    top_load(rig)
    window = first.window()
    loads = len(rig.world.requests_to(APP_HOST, "/"))

    second = rig.launch_product()  # same profile, same session bus
    assert second.wait_exit(30) == 0
    assert first.running()
    assert rig.visible_windows(TITLE) == [window]
    assert len(rig.world.requests_to(APP_HOST, "/")) == loads


def test_second_launch_starts_no_helper_before_it_hands_over(rig, product):
    """A second launch finds the first instance on the session bus and ends:
    nothing a window needs (web process, network process, their sandbox and
    bus proxy) may be started by it first, not even for a moment."""
    first = rig.launch_product()
    top_load(rig)
    first.window()

    second = rig.launch_product()
    started: set[str] = set()
    helpers = {*processes.WEBKIT_HELPERS, "bwrap", "xdg-dbus-proxy"}
    while second.running():  # the rig's own steps before the program (mount) are no helpers
        started.update(name for pid in processes.descendants(second.pid)
                       if (name := processes.program_name(pid)) in helpers)
        time.sleep(0.002)
    assert second.wait_exit(30) == 0
    assert started == set()
    assert first.running()


def test_no_display_aborts_with_a_failure_line(rig, product):
    app = rig.launch_product(DISPLAY=None, WAYLAND_DISPLAY=None)
    assert app.wait_exit(30) == -signal.SIGABRT
    assert app.stderr().startswith("VELTRANO AI could not start: "), app.stderr()
    assert rig.visible_windows(TITLE) == []
    assert rig.world.requests == []
