"""Camera and microphone questions: a page or frame that asks in a loop meets
the same rule as printing. One question at a time; once the user has refused,
the window's further requests are answered no without asking for a while
(3 s, then 6 s, ...), a frame of another site's too. A yes gives the page
WebKit's mock devices.

WebKit adds rules of its own: it holds a page's further requests while one
question is up, and after a refusal it refuses that site's requests made
without a click itself."""

import time

import pytest

from rig import mock_capture, x11
from rig.app import xdotool
from rig.hosts import APP_HOST, SIGN_IN_HOSTS
from rig.waiting import wait_until

PROBE = "<script src='/__rig/probe.js'></script>"
SIGN_IN_HOST = SIGN_IN_HOSTS[0]
# The question names the top document's site, whichever frame asks.
QUESTION = f"Allow {APP_HOST} to use your camera and your microphone?"

# What the page's requests came to; read by the test.
COUNT = """window.media = {asked: 0, granted: 0, refused: 0, other: []};
window.askOnce = async () => {
    window.media.asked += 1;
    try {
        const stream = await navigator.mediaDevices.getUserMedia({video: true, audio: true});
        window.media.granted += 1;
        window.media.tracks = stream.getTracks().map((t) => t.kind).sort();
        stream.getTracks().forEach((t) => t.stop());
    } catch (e) {
        if (e.name === "NotAllowedError") window.media.refused += 1;
        else window.media.other.push(e.name + ": " + e.message);
    }
};"""

# A request every 300 ms, each without waiting for the last one's answer,
# with no click behind any of them.
ASK_FOR_EVER = "(() => { setInterval(window.askOnce, 300); return true; })()"

PAGE = (f"<!doctype html><html><head>{PROBE}<script>{COUNT}</script></head>"
        "<body style='margin:0'><button id='ask' style='width:100vw;height:100vh' "
        "onclick='window.askOnce()'>Use the camera</button></body></html>")


def start(rig):
    rig.world.route(APP_HOST, "/", body=PAGE)
    rig.world.route(APP_HOST, "/frame", body=PAGE)
    app = rig.launch_product(**mock_capture.env(rig.env()))
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    return app


def page_in(rig, where):
    """How to reach the asking document: the top one or a same-site frame the
    top document lets use the devices."""
    if where == "frame":
        rig.world.eval("""(() => { const f = document.createElement("iframe");
            f.src = "/frame"; f.allow = "camera; microphone";
            document.body.prepend(f); return true; })()""", host=APP_HOST)
        rig.world.wait_for_beacon(lambda b: b.get("top") is False, event="load", host=APP_HOST,
                                  timeout=30)
    top = where == "top"
    return lambda script: rig.world.eval(script, host=APP_HOST, top=top, timeout=10)


def questions(rig):
    return rig.visible_windows(QUESTION)


def the_question(rig):
    return wait_until(lambda: questions(rig) or None, 30, "the camera question")[0]


def refuse(rig):
    """Close the question as a person does, with the title bar's button;
    returns when it was closed."""
    window = the_question(rig)
    closed = time.monotonic()
    x11.request_close(rig.display, window)
    wait_until(lambda: window not in questions(rig), 15, "the camera question to close")
    return closed


def allow(rig):
    window = the_question(rig)
    xdotool("windowfocus", "--sync", str(window), display=rig.display)
    xdotool("key", "--clearmodifiers", "alt+a", display=rig.display)
    wait_until(lambda: window not in questions(rig), 15, "the camera question to close")


def refused_meanwhile(rig, page, end, clicks=None):
    """No question until monotonic time `end` while the page asks (on each of
    `clicks`, or by its own loop), and each request is answered no at once."""
    refused_before = page("window.media.refused")
    while time.monotonic() < end:
        if clicks:
            clicks()
        assert len(questions(rig)) <= 1, "a second question while one is up"
        time.sleep(0.3)
    assert page("window.media.refused") >= refused_before + 2, \
        f"the page's requests went unanswered: {page('JSON.stringify(window.media)')}"


LOOP_ROWS = {"top-refused": ("top", False), "frame-refused": ("frame", False),
             "top-allowed": ("top", True)}


@pytest.mark.parametrize("where,allowed", LOOP_ROWS.values(), ids=LOOP_ROWS.keys())
def test_a_page_asking_in_a_loop_gets_one_question(rig, product, where, allowed):
    app = start(rig)
    page = page_in(rig, where)
    assert page(ASK_FOR_EVER) is True
    # While the question is up the page goes on asking: still one question.
    window = the_question(rig)
    asked = page("window.media.asked")
    time.sleep(2)
    assert questions(rig) == [window]
    assert page("window.media.asked") > asked + 3
    if allowed:
        allow(rig)
        wait_until(lambda: page("window.media.granted") >= 1, 15, "the page to get the devices")
        assert page("window.media.tracks") == ["audio", "video"]
    else:
        closed = refuse(rig)
        refused_meanwhile(rig, page, closed + 4)
        assert questions(rig) == []
    assert page("window.media.other") == []
    app.key("ctrl+q")
    assert app.wait_exit(15) == 0


def test_right_after_a_refusal_another_sites_frame_is_refused_without_asking(rig, product):
    """WebKit remembers a refusal for the site that was refused, and would ask
    again at once for a frame of another site that the page lets use the
    devices; the quiet time holds for the whole window."""
    app = start(rig)
    rig.world.route(SIGN_IN_HOST, "/frame", body=PAGE)
    top = page_in(rig, "top")
    top("window.askOnce(), true")
    closed = refuse(rig)
    top(f"""(() => {{ const f = document.createElement("iframe");
        f.src = "https://{SIGN_IN_HOST}/frame"; f.allow = "camera; microphone";
        document.body.prepend(f); return true; }})()""")
    rig.world.wait_for_beacon(lambda b: b.get("top") is False, event="load", host=SIGN_IN_HOST,
                              timeout=30)
    frame = lambda script: rig.world.eval(script, host=SIGN_IN_HOST, top=False, timeout=10)  # noqa: E731
    assert time.monotonic() < closed + 2.5, "the frame came too late to meet the quiet time"
    assert frame(ASK_FOR_EVER) is True
    refused_meanwhile(rig, frame, closed + 2.5)
    assert questions(rig) == []
    assert frame("window.media.other") == []
    app.key("ctrl+q")
    assert app.wait_exit(15) == 0
