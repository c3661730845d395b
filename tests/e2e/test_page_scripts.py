"""The page integration script and the opener's click script in the real web
view: the desktop flag, the replaced window.open and the two click listeners,
driven by real pointer clicks and modifier keys (xdotool), with the session's
recording opener behind the real xdg-open.

One table of cases over one launch of the application: each case starts on a
fresh load of its page, acts once, and checks what the page saw, what was
opened outside, and that a page that should stay did not move (document,
scroll position, history length, no new window)."""

import dataclasses
import json
import os
import pathlib
import shutil
import time
import urllib.parse
from typing import Optional

import pytest

from rig.hosts import APP_HOST, APP_URL
from rig.server import PageError
from rig.session import Session
from rig.waiting import wait_until

SIGN_IN_HOST = "login.veltauth.io"
APP_PAGE = APP_URL + "page-scripts/index.html"
NEXT_PAGE = APP_URL + "page-scripts/next.html"
SIGN_IN_PAGE = f"https://{SIGN_IN_HOST}/page-scripts/index.html"
FRAME_PAGE = APP_URL + "page-scripts/child.html"
LAUNCH = "the document the application opened at start"
SAME_PAGE = "the same address, in a new document"
SCROLL = 200  # every case scrolls its page this far before it acts
# Routed at the end of a case that must open nothing (see opened_by_case).
END_MARK = "https://outside.example/end-of-case"
ARTIFACTS = pathlib.Path(os.environ.get("VEL_E2E_ARTIFACTS")
                         or f"/tmp/veltrano-e2e-artifacts/{time.strftime('%Y%m%d-%H%M%S')}")

# What a page may do to its own globals after the application's scripts have
# run; the scripts captured theirs at set-up and must not notice.
REPLACE_BUILTINS = """(() => {
  window.URL = function () { throw new Error("the page's URL"); };
  window.encodeURIComponent = function () { return "the-page-s-encoding"; };
  window.String = function () { return "the page's String"; };
  Reflect.apply = function () { throw new Error("the page's Reflect.apply"); };
})()"""


@dataclasses.dataclass(frozen=True)
class Click:
    """A real click on the element with id `target`, with keys held; `at` is
    the element whose middle is clicked when it is not the target itself."""
    target: str
    keys: tuple[str, ...] = ()
    at: Optional[str] = None


@dataclasses.dataclass(frozen=True)
class Open:
    """window.open(*args), called by the page's handler of a real click."""
    args: tuple = ()


RELOAD = "reload"


@dataclasses.dataclass(frozen=True)
class Case:
    name: str
    start: str  # the page the case is loaded on, or LAUNCH
    action: object = None  # a Click, an Open, RELOAD or nothing
    opened: tuple[str, ...] = ()  # what the recording opener gets, in order
    lands: Optional[str] = None  # the next top document; None: the page stays
    routed: Optional[bool] = None  # click cancelled by the capturing listener, before the page's
    cancelled: Optional[bool] = None  # click cancelled once every listener has run
    returned: Optional[str] = None  # what window.open gave the page
    frame: Optional[str] = None  # the side frame's address after the case
    page_event: Optional[str] = None  # a beacon the page sends after the action
    replace_builtins: bool = False


OUTSIDE_LINK = "https://outside.example/link?q=1#top"

CASES = [
    # The desktop flag, as the page's first script finds it. Every case below
    # also checks it on its own start page (an in-window navigation) and that
    # the sub-frame of the application's page goes without.
    Case("flag on the first load", LAUNCH),
    Case("flag after a reload", APP_PAGE, RELOAD, lands=SAME_PAGE),
    Case("flag on a sign-in page", SIGN_IN_PAGE),
    Case("no flag in a sub-frame", APP_PAGE),

    # window.open: no address, or exactly the blank page, goes to the web
    # view's own window-open, which refuses new windows.
    Case("open() reaches the web view", APP_PAGE, Open(()), returned="null"),
    Case("open('') reaches the web view", APP_PAGE, Open(("",)), returned="null"),
    Case("open(null) reaches the web view", APP_PAGE, Open((None,)), returned="null"),
    Case("open('about:blank') reaches the web view", APP_PAGE, Open(("about:blank",)),
         returned="null"),
    # ... with every argument unchanged: naming an existing frame gives that
    # frame back, where a routed call would give null.
    Case("open('', frame name) keeps its arguments", APP_PAGE, Open(("", "side")),
         returned="side frame", frame=FRAME_PAGE),
    Case("open(null, frame name) keeps its arguments", APP_PAGE, Open((None, "side")),
         returned="side frame", frame=APP_URL + "elsewhere/null"),
    Case("open('about:blank', frame name) keeps its arguments", APP_PAGE,
         Open(("about:blank", "side")), returned="side frame", frame="about:blank"),
    # Anything else is routed outside; the comparison with the blank page is exact.
    # An about: address is routed, and then dropped: only listed schemes leave.
    Case("open('about:blank#x') is routed", APP_PAGE, Open(("about:blank#x",)),
         returned="null", opened=()),
    Case("open('ABOUT:BLANK') is routed", APP_PAGE, Open(("ABOUT:BLANK",)),
         returned="null", opened=()),
    # Against the document's address, not its <base>; name and features ignored.
    Case("open(relative path) is routed", APP_PAGE, Open(("more/page?q=1", "side", "width=300")),
         returned="null", opened=(APP_URL + "page-scripts/more/page?q=1",), frame=FRAME_PAGE),
    Case("open(outside address) is routed", APP_PAGE,
         Open(("https://outside.example/opened?a=1#f",)),
         returned="null", opened=("https://outside.example/opened?a=1#f",)),
    Case("open(unparsable address) opens nothing", APP_PAGE, Open(("https://exa mple.com/",)),
         returned="null"),
    # Script for the page is no place to open outside (where the system
    # opener would start a browser with it): nothing opens.
    Case("open('javascript:...') opens nothing", APP_PAGE,
         Open(("javascript:void __rig.beacon('window-open script ran')",)), returned="null"),
    Case("open routes with the page's own builtins replaced", APP_PAGE,
         Open(("https://outside.example/a b?c=d e",)), replace_builtins=True,
         returned="null", opened=("https://outside.example/a%20b?c=d%20e",)),
    Case("open reaches the web view with the page's own builtins replaced", APP_PAGE,
         Open(("", "side")), replace_builtins=True, returned="side frame",
         frame=FRAME_PAGE),

    # Clicks, with real modifier keys held.
    Case("same-origin link navigates in the window", APP_PAGE, Click("same"),
         lands=NEXT_PAGE, routed=False, cancelled=False),
    Case("same-origin link with target _blank", APP_PAGE, Click("same-blank"),
         opened=(NEXT_PAGE,), routed=True, cancelled=True),
    Case("outside link", APP_PAGE, Click("outside"),
         opened=(OUTSIDE_LINK,), routed=True, cancelled=True),
    Case("outside link, ctrl", APP_PAGE, Click("outside", ("ctrl",)),
         opened=(OUTSIDE_LINK,), routed=True, cancelled=True),
    Case("outside link, shift", APP_PAGE, Click("outside", ("shift",)),
         opened=(OUTSIDE_LINK,), routed=True, cancelled=True),
    Case("outside link, alt", APP_PAGE, Click("outside", ("alt",)),
         opened=(OUTSIDE_LINK,), routed=True, cancelled=True),
    Case("outside link with target _blank", APP_PAGE, Click("outside-blank"),
         opened=("https://outside.example/blank",), routed=True, cancelled=True),
    Case("outside link with target _blank, ctrl+shift", APP_PAGE,
         Click("outside-blank", ("ctrl", "shift")),
         opened=("https://outside.example/blank",), routed=True, cancelled=True),
    Case("mailto link", APP_PAGE, Click("mailto"),
         opened=("mailto:someone@outside.example?subject=Hi",), routed=True, cancelled=True),
    Case("tel link", APP_PAGE, Click("tel"),
         opened=("tel:+15550100",), routed=True, cancelled=True),
    Case("image inside a link finds the link", APP_PAGE, Click("image"),
         opened=("https://outside.example/image",), routed=True, cancelled=True),
    # No anchor: the page script leaves the click alone; the navigation
    # policy then refuses the outside address and opens it itself.
    Case("image-map area is left alone", APP_PAGE, Click("area", at="map-image"),
         opened=("https://outside.example/area",), routed=False, cancelled=False),
    Case("download link is left alone and downloads nothing", APP_PAGE, Click("download"),
         routed=False, cancelled=False),
    # A download is the web view's, whatever it fetches and from where: nothing
    # is saved, shown or opened outside, and the page stays.
    Case("download link to a page the window could show", APP_PAGE, Click("download-page"),
         routed=False, cancelled=False),
    Case("download link to another site", APP_PAGE, Click("download-outside"),
         routed=False, cancelled=False),
    # Left to the opener's click script, whose command call is refused.
    Case("same-origin link, ctrl", APP_PAGE, Click("same", ("ctrl",)),
         routed=False, cancelled=True),
    Case("same-origin link, shift", APP_PAGE, Click("same", ("shift",)),
         routed=False, cancelled=True),
    Case("download link with target _blank", APP_PAGE, Click("download-blank"),
         routed=False, cancelled=True),
    Case("download link to another site with target _blank", APP_PAGE,
         Click("download-outside-blank"), routed=False, cancelled=True),
    # Script for the page runs in the page, as in any browser, and opens nothing.
    Case("javascript: link runs in the page", APP_PAGE, Click("script-link"),
         routed=False, cancelled=False, page_event="script link ran"),
    # The origin test is relative to the page the click happens in.
    Case("sign-in link from the application", APP_PAGE, Click("sign-in"),
         opened=(f"https://{SIGN_IN_HOST}/page-scripts/",), routed=True, cancelled=True),
    Case("application link from a sign-in page", SIGN_IN_PAGE, Click("app"),
         opened=(APP_URL + "page-scripts/",), routed=True, cancelled=True),
    Case("outside link with the page's own builtins replaced", APP_PAGE, Click("outside"),
         replace_builtins=True, opened=(OUTSIDE_LINK,), routed=True, cancelled=True),
]


class Window:
    """The one launch that every case shares, and how a case drives it."""

    def __init__(self, session: Session):
        self.session, self.world = session, session.world
        self.app = None
        self.launch()

    # -- the application -------------------------------------------------
    def launch(self):
        if self.app is not None:
            self.app.kill()
        started = time.monotonic()
        self.app = self.session.launch_product()
        self.launch_top = self.first_script(APP_URL, top=True, after=started, timeout=90)
        self.launch_frame = self.first_script(FRAME_PAGE, top=False, after=started)
        load = self.world.wait_for_beacon(lambda b: b["top"], event="load", host=APP_HOST,
                                          after=started, timeout=60)
        self.host = APP_HOST
        self.app.focus()
        # The page is the window's lower part; a menubar may sit above it.
        self.chrome = self.app.geometry()["height"] - load["innerHeight"]
        self.nudge = 0

    def first_script(self, href, top, after, timeout=30):
        host = urllib.parse.urlsplit(href).hostname
        return self.world.wait_for_beacon(
            lambda b: b["top"] is top and b["href"] == href, event="first-script", host=host,
            after=after, timeout=timeout, guard=self.app.ensure_running)

    def loaded(self, href, after):
        host = urllib.parse.urlsplit(href).hostname
        return self.world.wait_for_beacon(
            lambda b: b["top"] and b["href"] == href, event="load", host=host, after=after,
            timeout=30, guard=self.app.ensure_running)

    # -- pages -----------------------------------------------------------
    def eval(self, script):
        return self.world.eval(script, host=self.host, timeout=20)

    def go(self, href):
        """Load `href` in the window, as the page's own navigation; return the
        first-script beacons of the top document and of its frame (or None)."""
        started = time.monotonic()
        try:
            self.app.ensure_running()
            self.world.act(f"location.href = {json.dumps(href)}", host=self.host, timeout=15)
        except (RuntimeError, TimeoutError, PageError):
            self.launch()  # an earlier case left the window unusable
            started = time.monotonic()
            self.world.act(f"location.href = {json.dumps(href)}", host=self.host, timeout=15)
        top = self.first_script(href, top=True, after=started)
        frame = None
        if href.startswith(APP_PAGE):
            frame = self.first_script(FRAME_PAGE, top=False, after=started)
        self.loaded(href, started)
        self.host = urllib.parse.urlsplit(href).hostname
        return top, frame

    def state(self):
        """Where the page is: its document, address, scroll position and history."""
        return self.eval("({doc: __rig.doc, href: location.href, scrollY: scrollY, "
                         "history: history.length})")

    def click(self, element_id, keys=()):
        """A real click on the middle of an element (the pointer moves a pixel
        between clicks: xdotool's --sync waits forever for a move to where it is)."""
        x, y = self.eval(f"""(() => {{
            const r = document.getElementById({json.dumps(element_id)}).getBoundingClientRect();
            return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
        }})()""")
        assert 0 < y < 800, f"#{element_id} is not in view"
        self.nudge = (self.nudge + 1) % 3
        self.app.click(x + self.nudge - 1, y + self.chrome, modifiers=keys)

    # -- the recording opener ----------------------------------------------
    def forget_opened(self):
        self.session.opener.record.unlink(missing_ok=True)

    def opened_by_case(self, count):
        """What the case opened outside, once every handler that it started
        has ended. With `count` addresses expected, waits for them; with none,
        routes the end mark first: the application starts handlers in the
        order in which it decides navigations, so anything the case set off
        has started before the mark's handler."""
        opener = self.session.opener
        if count:
            opener.wait_opened(count, timeout=20)
        else:
            time.sleep(0.5)  # a navigation that the case set off is decided by now
            self.world.act(f"location.href = {json.dumps(routing_address(END_MARK))}",
                           host=self.host)
            wait_until(lambda: END_MARK in opener.opened(), 20, "the end mark to be opened",
                       opener.opened)
        wait_until(lambda: not self.handlers_running(), 20, "the handlers to end")
        return [address for address in opener.opened() if address != END_MARK]

    def handlers_running(self):
        """Whether an xdg-open started by the application still runs (it
        waits for the handler that it starts)."""
        return any(runs_xdg_open(pid) for pid in self.app.tree())


def runs_xdg_open(pid):
    """xdg-open is a shell script: its name is in argv[1], not argv[0]."""
    try:
        argv = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
    except OSError:
        return False
    return any(part.endswith(b"/xdg-open") for part in argv[:2])


def routing_address(target):
    return "veltrano-open:" + urllib.parse.quote(target, safe="-_.!~*'()")


def record_more_schemes(session):
    """The recorder also takes about: and javascript: addresses, so that
    routing them is seen. (The rig registers it for web, mail, phone and file
    addresses.)"""
    mimeapps = session.profile.config / "mimeapps.list"
    line = "".join(f"x-scheme-handler/{scheme}=vel-e2e-recorder.desktop\n"
                   for scheme in ("about", "javascript"))
    text = mimeapps.read_text()
    mimeapps.write_text(text.replace("[Default Applications]\n", "[Default Applications]\n" + line)
                        .replace("[Added Associations]\n", "[Added Associations]\n" + line))


@pytest.fixture(scope="module")
def window(tmp_path_factory, xserver, world, proxy, pki, product_path, reference_path):
    path, named = product_path
    if not os.access(path, os.X_OK):
        message = f"the application (VELTRANO_BIN) not found at {path}"
        if named:
            pytest.fail(message)
        pytest.skip(message + " (build it, or set its variable)")
    world.reset()
    proxy.reset()
    # The application starts on the page of the cases.
    world.route(APP_HOST, "/", body=world.site_file(APP_HOST, "page-scripts/index.html"))
    session = Session(tmp_path_factory.mktemp("page-scripts"), xserver.display, world, proxy,
                      pki, path, reference_path[0])
    record_more_schemes(session)
    try:
        yield Window(session)
    finally:
        session.close()


@pytest.fixture
def artifacts_on_failure(request, window):
    yield
    report = getattr(request.node, "rep_call", None)
    if report is not None and report.failed:
        folder = ARTIFACTS / request.node.nodeid.replace("/", "_").replace("::", "__")
        window.session.screenshot(folder / "screen.png")
        for log in (window.app.stdout_path, window.app.stderr_path):
            if log.exists():
                shutil.copy(log, folder / log.name)
        print(f"\nartifacts: {folder}")


def downloaded_files(session):
    return [str(p) for p in session.profile.root.rglob("file.bin*")]


def act(window, case):
    """Do the case's one action; return what the page's handlers reported."""
    action, seen = case.action, {}
    if action == RELOAD:
        window.world.act("location.reload()", host=window.host)
        return seen
    if action is None:
        return seen
    started = time.monotonic()
    if isinstance(action, Open):
        window.eval(f"window.__openArgs = {json.dumps(list(action.args))}, null")
        window.click("open")
        seen["opened"] = window.world.wait_for_beacon(event="opened", after=started)
    else:
        window.click(action.at or action.target, action.keys)
    seen["clicked"] = window.world.wait_for_beacon(event="clicked", after=started)
    if case.page_event is not None:
        seen["page event"] = window.world.wait_for_beacon(event=case.page_event, after=started)
    return seen


def check_click(case, clicked):
    """A real click, with exactly the keys held, on the intended element; and
    who cancelled it."""
    keys = getattr(case.action, "keys", ())
    assert clicked["trusted"] is True
    assert {key: clicked[key] for key in ("ctrl", "shift", "alt")} == {
        key: key in keys for key in ("ctrl", "shift", "alt")}
    assert clicked["target"] == getattr(case.action, "target", "open")
    if case.routed is not None:
        assert clicked["cancelledBeforePage"] is case.routed
    if case.cancelled is not None:
        assert clicked["cancelledAtEnd"] is case.cancelled


@pytest.mark.parametrize("case", CASES, ids=[case.name for case in CASES])
def test_page_scripts(window, artifacts_on_failure, case):
    if case.start == LAUNCH:
        assert window.launch_top["flag"] is True
        assert window.launch_frame["flag"] == "absent"
        return

    href = f"{case.start}?case={urllib.parse.quote(case.name)}"
    top, frame = window.go(href)
    assert top["flag"] is True
    if frame is not None:
        assert frame["flag"] == "absent"

    window.eval(f"scrollTo(0, {SCROLL}), null")
    before = window.state()
    assert before["scrollY"] == SCROLL
    windows_before = window.session.visible_windows()
    window.forget_opened()
    if case.replace_builtins:
        window.eval(REPLACE_BUILTINS)

    started = time.monotonic()
    seen = act(window, case)
    if "clicked" in seen:
        check_click(case, seen["clicked"])
    if "opened" in seen:
        assert (seen["opened"]["returned"], seen["opened"]["threw"]) == (case.returned, None)
    if case.routed is False and case.cancelled is True:
        # The opener's click script took the click; its command call went to a
        # live bridge (which refuses it), not past a missing one.
        assert window.eval("typeof window.__VELTRANO_BRIDGE__.invoke") == "function"

    if case.lands is not None:
        landed_href = href if case.lands == SAME_PAGE else case.lands
        landed = window.first_script(landed_href, top=True, after=started)
        assert landed["flag"] is True
        assert window.loaded(landed_href, started)["doc"] != before["doc"]
        window.host = urllib.parse.urlsplit(landed_href).hostname

    assert window.opened_by_case(len(case.opened)) == list(case.opened)
    assert downloaded_files(window.session) == []
    if case.lands is None:
        # The page stayed: same document, place and history, and no window opened.
        expected = dict(before)
        if case.frame is not None:
            assert window.eval("document.getElementById('side').contentWindow.location.href") \
                == case.frame
            # A frame's navigation is an entry of the window's history.
            expected["history"] += case.frame != FRAME_PAGE
        assert window.state() == expected
        assert window.session.visible_windows() == windows_before
