"""A scale factor of 2 (GDK_SCALE=2 on X11, weston's output scale 2 on
Wayland): the page keeps its CSS size and sees a device pixel ratio of 2, the
minimum size holds in logical units, and the window offers icons with enough
pixels to stay sharp."""

import pathlib
import shutil

import pytest

from rig import x11
from rig.display import Xvfb
from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until
from rig.wayland import Weston
from test_main_window import MIN_CONTENT, page_size

ICONS = pathlib.Path(__file__).resolve().parents[2] / "icons" / "hicolor"
IDENTIFIER = "ai.veltrano.app"


def install_icons(profile):
    """The package's icon set in the user's data folder, where the desktop
    looks up icons of applications installed for one user."""
    for folder in ICONS.iterdir():
        for icon in (folder / "apps").glob("ai.veltrano.app.*"):
            target = profile.data / "icons" / "hicolor" / folder.name / "apps"
            target.mkdir(parents=True, exist_ok=True)
            shutil.copy(icon, target / f"{IDENTIFIER}{icon.suffix}")


def load(rig):
    return rig.world.wait_for_beacon(lambda b: b["top"] and b["href"] == APP_URL, event="load",
                                     host=APP_HOST, timeout=90)


@pytest.fixture
def large_screen():
    """A 3840x2160 screen: the rig's 1920x1080 one holds only 960x540
    logical pixels at scale 2, and GTK keeps windows on the screen."""
    server = Xvfb(3840, 2160)
    yield server
    server.stop()


def test_x11_scale_2_keeps_css_size_minimum_and_sharp_icons(rig, product, large_screen):
    install_icons(rig.profile)
    app = rig.launch_product(GDK_SCALE="2", DISPLAY=large_screen.display)
    app.display = large_screen.display  # where its window is looked up and driven
    first = load(rig)
    assert (first["innerWidth"], first["innerHeight"]) == (1280, 820)
    assert rig.world.eval("devicePixelRatio", host=APP_HOST) == 2
    geometry = app.geometry()  # X counts device pixels
    assert geometry["width"] == 2 * 1280 and geometry["height"] >= 2 * 820

    app.resize(200, 200)
    wait_until(lambda: page_size(rig) == MIN_CONTENT, 20,
               f"the page to keep its minimum {MIN_CONTENT}", lambda: page_size(rig))
    geometry = app.geometry()
    assert geometry["width"] == 2 * MIN_CONTENT[0] and geometry["height"] >= 2 * MIN_CONTENT[1]

    # A 32-pixel icon at scale 2 needs 64 pixels; the set offers far more.
    sizes = x11.icon_sizes(large_screen.display, app.window())
    assert (64, 64) in sizes and max(sizes)[0] >= 128, sizes


def test_wayland_scale_2_keeps_css_size(rig, product):
    compositor = Weston(rig.profile.runtime, rig.folder / "weston.log", scale=2)
    try:
        rig.launch_product(**compositor.env())
        first = load(rig)
        assert (first["innerWidth"], first["innerHeight"]) == (1280, 820)
        assert rig.world.eval("devicePixelRatio", host=APP_HOST) == 2
        window = wait_until(lambda: next((w for w in compositor.toplevels()
                                          if "geometry" in w and "min_size" in w), None),
                            20, "the window's geometry", compositor.toplevels)
        # Wayland sizes are logical: the same numbers as at scale 1.
        assert window["geometry"][2] == 1280
        assert window["min_size"][0] == MIN_CONTENT[0]
    finally:
        compositor.stop()
