"""Drawing on a machine without a GPU. The application picks GTK's cairo
renderer and WebKit's CPU rasterisation there, unless the user's environment
already chose; the page must not notice: 2D canvas, WebGL (or its absence,
the same as under WebKit's defaults), video through GStreamer, CSS animation,
scrolling and what reaches the screen."""

import glob
import subprocess

import pytest

from rig.hosts import APP_HOST, APP_URL
from rig.platform import gtk_gl_switch, gtk_user_gl_setting
from rig.waiting import wait_until

PAGE = APP_URL + "rendering.html"
BLOCK = (0, 160, 96)  # the page's solid block in its top-left corner

pytestmark = pytest.mark.skipif(
    bool(glob.glob("/dev/dri/renderD*")),
    reason="the CPU renderers are chosen on machines without a render node; this one has one")


def environment_of(pid: int) -> dict:
    with open(f"/proc/{pid}/environ", "rb") as f:
        entries = f.read().split(b"\0")
    return dict(e.decode(errors="replace").split("=", 1) for e in entries if b"=" in e)


def has_thread(pid: int, part: str) -> bool:
    names = []
    for task in glob.glob(f"/proc/{pid}/task/*/comm"):
        try:
            names.append(open(task).read())
        except OSError:
            pass  # the thread ended meanwhile
    return any(part in name for name in names)


def web_process(app) -> int:
    found = []
    wait_until(lambda: found.extend(p for p, n in app.webkit_processes() if n == "WebKitWebProcess")
               or found, 30, "a web process")
    return found[0]


def load(rig, after=0.0, url=APP_URL):
    return rig.world.wait_for_beacon(lambda b: b["top"] and b["href"] == url, event="load",
                                     host=APP_HOST, timeout=60, after=after)


def window_pixel(app, x: int, y: int) -> tuple:
    """The colour the X server shows at window-relative x, y."""
    shot = subprocess.run(["import", "-display", app.display, "-window", str(app.window()),
                           "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=30, check=True).stdout
    return tuple(shot[:3])


# GTK's GL (its switch depends on the GTK version) and WebKit's DMA-BUF
# renderer are switched off only when nothing of the user's may draw with them.
GL_SWITCH, GL_OFF = gtk_gl_switch()
USER_SWITCH, USER_VALUE = gtk_user_gl_setting()
OFF = {GL_SWITCH: GL_OFF, "WEBKIT_DISABLE_DMABUF_RENDERER": "1"}
ON = {GL_SWITCH: None, "WEBKIT_DISABLE_DMABUF_RENDERER": None}


@pytest.mark.parametrize("user, expected, composited", [
    ({}, {"GSK_RENDERER": "cairo", "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "1", **OFF}, False),
    ({"GSK_RENDERER": "gl"},
     {"GSK_RENDERER": "gl", "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "1", **ON}, False),
    # The user picked WebKit's rendering: compositing and WebKit's variables stay as they are.
    ({"WEBKIT_SKIA_ENABLE_CPU_RENDERING": "0"},
     {"GSK_RENDERER": "cairo", "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "0", **ON}, True),
    # The user's own value of the switch's variable is theirs: GL stays as they set it.
    ({USER_SWITCH: USER_VALUE},
     {"GSK_RENDERER": "cairo", "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "1", USER_SWITCH: USER_VALUE,
      "WEBKIT_DISABLE_DMABUF_RENDERER": None}, False),
], ids=["machine-defaults", "user-gsk-renderer", "user-webkit-choice", "user-gl-switch-variable"])
def test_cpu_renderers_unless_the_user_chose(rig, product, user, expected, composited):
    app = rig.launch_product(**user)
    load(rig)
    # The web process is started with the program's environment, as it was
    # when GTK read it (/proc shows the UI process's only as it was at exec).
    web = web_process(app)
    seen = environment_of(web)
    assert {name: seen.get(name) for name in expected} == expected
    # WebKit's compositor runs on a thread of its own.
    if composited:
        wait_until(lambda: has_thread(web, "Compositor"), 30, "the web process's compositor")
    else:
        assert not has_thread(web, "Compositor")


@pytest.mark.long
def test_page_draws_plays_animates_and_scrolls_on_the_cpu_path(rig, product, reference):
    # The bare program with WebKit's defaults says how WebGL behaves here.
    bare = rig.launch_reference(PAGE)
    load(rig, url=PAGE)
    gpu_path_webgl = rig.world.eval("webgl()", host=APP_HOST, timeout=60)
    bare.close()
    bare.wait_exit(30)

    app = rig.launch_product()
    home = load(rig, after=app.started)
    rig.world.act(f"location.href = {PAGE!r}", host=APP_HOST)
    load(rig, after=home.time, url=PAGE)
    results = rig.world.eval("runChecks()", host=APP_HOST, timeout=120)

    canvas = results["canvas2d"]
    assert (canvas["red"], canvas["blue"], canvas["green"], canvas["outside"], canvas["copied"]) == (
        [255, 0, 0, 255], [0, 0, 255, 255], [0, 255, 0, 255], [0, 0, 0, 0], [0, 0, 255, 255])

    assert results["webgl"] == gpu_path_webgl
    if results["webgl"]["available"]:
        assert results["webgl"]["linked"] and results["webgl"]["error"] == 0
        assert results["webgl"]["pixel"] == [255, 128, 0, 255]

    movie = results["video"]
    assert movie["events"][:1] == ["loadedmetadata"] and "ended" in movie["events"], movie
    assert movie["ended"] and movie["error"] is None and movie["size"] == [64, 48]
    assert movie["currentTime"] == pytest.approx(movie["duration"], abs=0.05)
    red, green, blue, alpha = movie["frame"]  # the clip is a solid orange-red
    assert red > 200 and 40 < green < 130 and blue < 60 and alpha == 255, movie["frame"]

    motion = results["animation"]
    # Frames late under load may skip the iteration event, never start or end.
    assert motion["events"][0] == "animationstart" and motion["events"][-1] == "animationend"
    assert motion["after"] == "none" and motion["ticks"] >= 2
    halfway = [float(v) for v in motion["halfway"].removeprefix("matrix(").rstrip(")").split(",")]
    assert halfway == pytest.approx([0.92388, 0.382683, -0.382683, 0.92388, 150, 0], abs=1e-3)

    # What the page drew reaches the window, and a real wheel scroll moves it.
    chrome = app.geometry()["height"] - 820
    assert window_pixel(app, 100, chrome + 60) == BLOCK
    app.click(640, chrome + 400, button=5)
    app.click(640, chrome + 400, button=5)
    wait_until(lambda: rig.world.eval("scrollY", host=APP_HOST) > 0, 20, "the page to scroll")
    wait_until(lambda: window_pixel(app, 100, chrome + 60) != BLOCK, 20,
               "the scrolled page to reach the window")
