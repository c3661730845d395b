"""The program as a citizen of a freedesktop desktop: it follows the
desktop's light or dark appearance, spell-checks what the user types, comes
forward when the user answers one of its notifications, and recovers a page
whose web process died.

The desktop parts that cannot run here are doubles on the test's private
session bus: a Settings portal (python3-dbusmock answering Read / ReadOne and
emitting SettingChanged) and the notification server. Everything else is
real: the web view, GTK, X, and for activation a real window manager."""

import json
import os
import re
import shutil
import signal
import subprocess
import time

import pytest

from rig.app import xdotool
from rig.display import Xvfb
from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until

MOCK_IFACE = "org.freedesktop.DBus.Mock"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"
DARK_QUERY = "matchMedia('(prefers-color-scheme: dark)').matches"


def dbus_module():
    try:
        import dbus  # Debian's python3-dbus, beside python3-dbusmock
    except ImportError:
        pytest.skip("python3-dbus is needed (run with /usr/bin/python3)")
    return dbus


def start(rig, **env):
    app = rig.launch_product(**env)
    rig.world.wait_for_beacon(lambda b: b["top"] and b["href"] == APP_URL, event="load",
                              host=APP_HOST, timeout=60, guard=app.ensure_running)
    return app


def page(rig, script, timeout=30):
    return rig.world.eval(script, host=APP_HOST, timeout=timeout)


def app_loads(rig):
    return [b for b in rig.world.beacons(APP_HOST, "load") if b["top"]]


# -- appearance ---------------------------------------------------------------

class PortalDouble:
    """The Settings portal: ReadOne (unless `read_one` is false: a portal
    older than version 2), the deprecated Read, and SettingChanged."""

    def __init__(self, rig, scheme, read_one=True):
        dbus = self.dbus = dbus_module()
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-m", "dbusmock", PORTAL, PORTAL_PATH, SETTINGS],
            env=rig.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.bus = dbus.bus.BusConnection(rig.bus.address)
        wait_until(lambda: self.bus.name_has_owner(PORTAL), 20, "the portal double")
        self.mock = dbus.Interface(self.bus.get_object(PORTAL, PORTAL_PATH), MOCK_IFACE)
        self.mock.AddProperty(SETTINGS, "Scheme", dbus.UInt32(scheme))
        lookup = ("if (args[0], args[1]) != (%r, 'color-scheme'):\n"
                  "    raise dbus.exceptions.DBusException('no such setting', "
                  "name='org.freedesktop.portal.Error.NotFound')\n" % APPEARANCE)
        value = "dbus.UInt32(self.Get(%r, 'Scheme'), variant_level=%d)"
        if read_one:
            self.mock.AddMethod(SETTINGS, "ReadOne", "ss", "v",
                                lookup + "ret = " + value % (SETTINGS, 1))
        # Read wraps the value in one variant more.
        self.mock.AddMethod(SETTINGS, "Read", "ss", "v", lookup + "ret = " + value % (SETTINGS, 2))

    def change(self, value, namespace=APPEARANCE, key="color-scheme"):
        ours = namespace == APPEARANCE and key == "color-scheme"
        if ours and isinstance(value, self.dbus.UInt32):
            self.mock.UpdateProperties(SETTINGS, {"Scheme": value})
        self.mock.EmitSignal(SETTINGS, "SettingChanged", "ssv", [namespace, key, value])

    def reads(self):
        return [str(name) for name in ("ReadOne", "Read")
                for _ in self.mock.GetMethodCalls(name)]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.bus.close()


@pytest.fixture
def portal_double(rig):
    doubles = []

    def make(scheme, read_one=True):
        doubles.append(PortalDouble(rig, scheme, read_one))
        return doubles[-1]
    yield make
    for double in doubles:
        double.stop()


def toolkit_prefers_dark(rig):
    """GTK's own setting, as a user's settings.ini gives it."""
    folder = rig.profile.config / "gtk-4.0"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "settings.ini").write_text("[Settings]\ngtk-application-prefer-dark-theme=1\n")


def menubar_brightness(app):
    """Mean brightness (0-255) of the menubar's empty right end, read from
    the window's pixels: the window's own widgets, not the page."""
    from Xlib import X, display
    d = display.Display(app.display)
    try:
        window = d.create_resource_object("window", app.window())
        width = window.get_geometry().width
        image = window.get_image(width - 40, 4, 30, 10, X.ZPixmap, 0xFFFFFFFF)
        pixels = image.data
        values = [pixels[i + c] for i in range(0, len(pixels), 4) for c in range(3)]
        return sum(values) / len(values)
    finally:
        d.close()


def wait_dark(rig, app, dark):
    wait_until(lambda: page(rig, DARK_QUERY) is dark, 20, f"the page to be dark={dark}")
    is_dark = (lambda b: b < 110) if dark else (lambda b: b > 180)
    wait_until(lambda: is_dark(menubar_brightness(app)), 20, f"the menubar to be dark={dark}",
               lambda: menubar_brightness(app))


@pytest.mark.parametrize("case", ["portal dark", "older portal dark", "no portal, GTK dark",
                                  "no portal"])
def test_appearance_at_start(rig, product, portal_double, case):
    portal = None
    if case.startswith("portal"):
        portal = portal_double(1)
    elif case.startswith("older"):
        portal = portal_double(1, read_one=False)
    elif case == "no portal, GTK dark":
        toolkit_prefers_dark(rig)
    app = start(rig)
    wait_dark(rig, app, case != "no portal")
    if portal is not None:
        assert portal.reads() == (["ReadOne"] if case.startswith("portal") else ["Read"])
    if case == "no portal":
        time.sleep(1)  # a wrong late change would show by now
        assert page(rig, DARK_QUERY) is False


def test_appearance_follows_the_portal_live_without_a_reload(rig, product, portal_double):
    dbus = dbus_module()
    toolkit_prefers_dark(rig)  # what "no preference" falls back to
    portal = portal_double(2)  # light, over GTK's own dark
    app = start(rig)
    wait_dark(rig, app, False)
    page(rig, "window.__changes = []; matchMedia('(prefers-color-scheme: dark)')"
              ".addEventListener('change', e => __changes.push(e.matches)); true")

    steps = [
        (dbus.UInt32(1), True),
        (dbus.UInt32(0), True),    # no preference: GTK's own choice, dark
        (dbus.UInt32(2), False),
        (dbus.UInt32(7), True),    # a value the portal does not define: no preference
        (dbus.UInt32(2), False),
    ]

    def changes():
        return page(rig, "__changes")

    # Each flip reaches the page as a change event of the same document; a
    # step that keeps the look sends none.
    previous, sent = False, []
    for value, dark in steps:
        portal.change(value)
        wait_dark(rig, app, dark)
        if dark != previous:
            sent.append(dark)
            wait_until(lambda: changes() == sent, 10, "the page's change event", changes)
        previous = dark
    # What is not the colour scheme changes nothing: another key, another
    # namespace, a value of the wrong type.
    portal.change(dbus.UInt32(1), key="contrast")
    portal.change(dbus.UInt32(1), namespace="org.gnome.desktop.interface")
    portal.change(dbus.String("dark"))
    portal.change(dbus.Array([dbus.UInt32(1)], signature="u"))
    time.sleep(1.5)  # were any of them taken, the page would be dark by now
    assert page(rig, DARK_QUERY) is False and changes() == sent
    portal.change(dbus.UInt32(1, variant_level=1))  # one variant too many is still the value
    wait_dark(rig, app, True)
    wait_until(lambda: changes() == sent + [True], 10, "the page's change event", changes)
    assert len(app_loads(rig)) == 1
    assert app.running()


def ui_cpu_seconds(app):
    """User and system time of the program's own (UI) process so far."""
    fields = open(f"/proc/{app.pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


STORM = 20000


@pytest.mark.long
def test_a_storm_of_setting_changes_ends_on_the_latest_value(rig, product, portal_double):
    portal = portal_double(1)  # dark
    app = start(rig)
    wait_dark(rig, app, True)
    # The portal sends the storm itself, as fast as it can: dark and light
    # by turns, light last.
    portal.mock.AddMethod(
        SETTINGS, "Storm", "u", "",
        "for i in range(args[0]):\n"
        f"    self.EmitSignal({SETTINGS!r}, 'SettingChanged', 'ssv', [{APPEARANCE!r}, "
        "'color-scheme', dbus.UInt32(1 if i % 2 == 0 else 2)])\n")
    cpu_before, started = ui_cpu_seconds(app), time.monotonic()
    settings = portal.dbus.Interface(portal.bus.get_object(PORTAL, PORTAL_PATH), SETTINGS)
    settings.Storm(STORM, timeout=300)
    sent = time.monotonic() - started
    time.sleep(max(0.0, started + 15 - time.monotonic()))
    cpu = ui_cpu_seconds(app) - cpu_before
    print(f"\n{STORM} changes sent in {sent:.1f} s; UI process CPU {cpu:.1f} s in the 15 s "
          "from the first")
    # The last value sent stands, in the page and in the window's own widgets.
    wait_dark(rig, app, False)
    time.sleep(1)
    assert page(rig, DARK_QUERY) is False
    assert app.running()


# -- a web process that dies ------------------------------------------------

def web_processes(app):
    return [pid for pid, name in app.webkit_processes() if name == "WebKitWebProcess"]


def kill_web_processes(app):
    pids = wait_until(lambda: web_processes(app) or None, 20, "a web process")
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    return pids


def wait_for_reload(rig, app, href, after, timeout=60):
    return rig.world.wait_for_beacon(lambda b: b["top"] and b["href"] == href, event="load",
                                     host=APP_HOST, timeout=timeout, after=after,
                                     guard=app.ensure_running)


@pytest.mark.long
def test_a_web_process_that_keeps_dying_brings_the_page_back_later_each_time(rig, product):
    app = start(rig)
    here = APP_URL + "?where=here"
    page(rig, "history.replaceState(null, '', '/?where=here'); true")

    # The first death: the current address loads again at once, in a new process.
    died = time.monotonic()
    first = kill_web_processes(app)
    wait_for_reload(rig, app, here, died)
    assert not set(first) & set(web_processes(app))
    assert page(rig, "location.search") == "?where=here"

    # Dying again within a minute: the page comes back by itself, but only
    # after a wait (the "page stopped" page meanwhile), not in a loop.
    died = time.monotonic()
    kill_web_processes(app)
    again = wait_for_reload(rig, app, here, died)
    back_after = again.time - died
    print(f"\nsecond death: page back after {back_after:.1f} s")
    assert back_after >= 4.0

    # A third death waits longer still; the "page stopped" page's button
    # brings the page back now.
    died = time.monotonic()
    kill_web_processes(app)
    time.sleep(2.0)  # the "page stopped" page has loaded by now
    assert not [b for b in app_loads(rig) if b.time > died]
    app.key("Return")  # its button has the focus
    now = wait_for_reload(rig, app, here, died, timeout=30)
    assert now.time - died < 9.0, "loaded by the timer, not by the button"
    assert page(rig, "location.search") == "?where=here"
    time.sleep(12)  # the timer of the third death would have loaded it again by now
    assert [b.time for b in app_loads(rig) if b.time > died] == [now.time]
    assert app.running()
    app.close()
    assert app.wait_exit(30) == 0


# -- activation from a notification -------------------------------------------

class Desktop:
    """A private X server with a real window manager (openbox), so that
    focus and activation are decided as on a user's desktop, and read from
    outside the program through the window manager's own properties."""

    def __init__(self, home):
        self.xvfb = Xvfb()
        self.display = self.xvfb.display
        self.env = {"DISPLAY": self.display, "PATH": os.environ["PATH"], "HOME": str(home)}
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_until(lambda: self._root_property("_NET_SUPPORTING_WM_CHECK"), 20, "openbox")

    def stop(self):
        if self.wm.poll() is None:
            self.wm.terminate()
            self.wm.wait(10)
        self.xvfb.stop()

    def _root_property(self, name):
        from Xlib import X, display
        d = display.Display(self.display)
        try:
            value = d.screen().root.get_full_property(d.intern_atom(name), X.AnyPropertyType)
            return list(value.value) if value is not None else None
        finally:
            d.close()

    def clients(self):
        return self._root_property("_NET_CLIENT_LIST") or []

    def active_window(self):
        value = self._root_property("_NET_ACTIVE_WINDOW")
        return value[0] if value else None

    def client_of(self, pid):
        """The managed window of a process (the window manager's client list)."""
        from Xlib import X, display
        d = display.Display(self.display)
        try:
            pid_atom = d.intern_atom("_NET_WM_PID")
            for wid in self.clients():
                prop = d.create_resource_object("window", wid).get_full_property(
                    pid_atom, X.AnyPropertyType)
                if prop is not None and prop.value[0] == pid:
                    return wid
            return None
        finally:
            d.close()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                       timeout=20)


@pytest.fixture
def desktop(rig):
    if shutil.which("openbox") is None:
        pytest.skip("openbox is needed")
    d = Desktop(rig.profile.home)
    yield d
    d.stop()


def start_beside_another_program(rig, desktop):
    """The application and its managed window, and another program the user
    works in, in a corner that the window (1280 wide on a 1920 x 1080
    screen) leaves free."""
    app = start(rig, DISPLAY=desktop.display)
    window = wait_until(lambda: desktop.client_of(app.pid), 30, "the managed window")
    other = subprocess.Popen(["xmessage", "-geometry", "300x160-10-10", "another program"],
                             env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: len(desktop.clients()) == 2, 20, "the other window to be managed",
               desktop.clients)
    return app, window, other


def test_answering_a_notification_brings_the_window_forward(rig, product, desktop):
    from test_notifications import LISTEN, REGISTER_TYPES, SERVER, MockServer
    server = MockServer(rig)
    other = None
    try:
        app, window, other = start_beside_another_program(rig, desktop)

        def focus_other():
            desktop.xdotool("mousemove", "1760", "990", "click", "1")
            wait_until(lambda: desktop.active_window() not in (None, 0, window), 10,
                       "the other program to have the focus", desktop.active_window)

        token, action, closed = ("ActivationToken", "us"), ("ActionInvoked", "us"), \
            ("NotificationClosed", "uu")
        shown_so_far = 0

        def run(cases, notification, offered):
            """Per case: raise a notification, have the server send what the
            user did with it, and see whether the window comes forward."""
            nonlocal shown_so_far
            for what, signals, forward in cases:
                focus_other()
                shown_so_far += 1
                page(rig, notification % shown_so_far)
                shown = server.wait_notifications(shown_so_far)[shown_so_far - 1]
                assert shown["actions"][:len(offered)] == offered, what
                for (name, signature), server_id, value in signals(shown["id"]):
                    server.mock.EmitSignal(SERVER, name, signature, [server_id, value])
                if forward:
                    wait_until(lambda: desktop.active_window() == window, 10,
                               f"the window to come forward ({what})", desktop.active_window)
                else:
                    time.sleep(1.5)
                    assert desktop.active_window() != window, what

        # A plain notification (nobody on the page listens): only its body is
        # offered, and a click on it brings the window forward all the same.
        run([
            ("a plain one's body", lambda n: [(token, n, "plain-token"), (action, n, "default")],
             True),
            ("a plain one, no token", lambda n: [(action, n, "default")], True),
            ("a plain one, a key never offered", lambda n: [(action, n, "action:0")], False),
            ("a plain one, closed before the click",
             lambda n: [(closed, n, 2), (action, n, "default")], False),
        ], 'new Notification("plain %d"); true', ["default", ""])
        # ... and the page learns nothing of it: no event waits for a
        # listener, and the page was neither reloaded nor moved.
        page(rig, LISTEN % '"late"')
        time.sleep(1)
        assert page(rig, "window.__events") == []
        assert [b["href"] for b in app_loads(rig)] == [APP_URL]

        page(rig, REGISTER_TYPES)
        run([
            # what the server sends about the n-th notification, and whether
            # the window comes forward
            ("body", lambda n: [(token, n, "body-token"), (action, n, "default")], True),
            ("button", lambda n: [(token, n, "button-token"), (action, n, "action:0")], True),
            ("no token", lambda n: [(action, n, "default")], True),
            ("an oversized token", lambda n: [(token, n, "x" * 65536), (action, n, "default")],
             True),
            ("somebody else's notification",
             lambda n: [(token, n + 100, "t"), (action, n + 100, "default")], False),
            ("a token, then closed", lambda n: [(token, n, "t"), (closed, n, 2)], False),
        ], 'new Notification("n%d", {actionTypeId: "chat"}); true',
            ["default", "", "action:0"])  # the body, then the first button's key
        assert app.running()
    finally:
        if other is not None and other.poll() is None:
            other.terminate()
            other.wait(10)
        server.stop()


# The page times bridge calls made one after another: each is answered on the
# main loop, so the slowest is the longest that the loop was kept from
# answering anything.
TIME_THE_MAIN_LOOP = """(() => {
  window.__slowest = 0;
  window.__timing = true;
  (async () => {
    while (window.__timing) {
      const started = performance.now();
      await window.__VELTRANO_BRIDGE__.invoke("plugin:notification|is_permission_granted", {});
      window.__slowest = Math.max(window.__slowest, performance.now() - started);
      await new Promise(r => setTimeout(r, 20));
    }
  })();
  return true;
})()"""


@pytest.mark.long
def test_answering_a_notification_while_the_x_server_is_stopped_keeps_the_window_answering(
        rig, product, desktop):
    """The user answers a notification while the X server does not answer
    (stopped with SIGSTOP for 8 s): bringing the window forward must not wait
    for the server. A hang for as long as the stop is a fault; the figure is
    printed, and the bound asserted is generous."""
    from test_notifications import MockServer
    server = MockServer(rig)
    other = None
    try:
        app, window, other = start_beside_another_program(rig, desktop)
        desktop.xdotool("mousemove", "1760", "990", "click", "1")
        wait_until(lambda: desktop.active_window() not in (None, 0, window), 10,
                   "the other program to have the focus", desktop.active_window)
        page(rig, 'new Notification("answered while X is stopped"); true')
        shown = server.wait_notifications(1)[0]
        page(rig, TIME_THE_MAIN_LOOP)
        time.sleep(1)
        xvfb = desktop.xvfb.process.pid
        os.kill(xvfb, signal.SIGSTOP)
        try:
            time.sleep(0.5)
            server.invoke_action(shown["id"], "default")
            time.sleep(7.5)
        finally:
            os.kill(xvfb, signal.SIGCONT)
        slowest = page(rig, "window.__timing = false, window.__slowest")
        deadline = time.monotonic() + 10
        while desktop.active_window() != window and time.monotonic() < deadline:
            time.sleep(0.1)
        came_forward = desktop.active_window() == window
        print(f"\nX server stopped for 8 s, a notification answered 0.5 s in: the main loop's "
              f"slowest answer {slowest / 1000:.2f} s; the window came forward: {came_forward}")
        assert slowest < 3000
        assert app.running()
    finally:
        if other is not None and other.poll() is None:
            other.terminate()
            other.wait(10)
        server.stop()


# -- spelling -----------------------------------------------------------------

SPELLING_PAGE = """<!doctype html><html><head><meta charset="utf-8">
<script src="/__rig/probe.js"></script>
<style>
  body { margin: 0; background: #fff; }
  textarea { position: absolute; left: 20px; width: 500px; height: 60px; font: 28px sans-serif;
             border: 0; outline: none; resize: none; color: #000; background: #fff;
             caret-color: transparent; }
  #checked { top: 20px; } #unchecked { top: 140px; }
</style></head><body>
<textarea id="checked"></textarea>
<textarea id="unchecked" spellcheck="false"></textarea>
</body></html>"""


def element_rect(rig, selector):
    return page(rig, f"(r => [r.left, r.top, r.width, r.height].map(Math.round))"
                     f"(document.querySelector({selector!r}).getBoundingClientRect())")


def chrome_height(rig, app):
    return app.geometry()["height"] - page(rig, "innerHeight")


def red_marks(app, rect, chrome):
    """Pixels of the misspelling marker's red inside an element's box."""
    from Xlib import X, display
    left, top, width, height = rect
    d = display.Display(app.display)
    try:
        window = d.create_resource_object("window", app.window())
        data = window.get_image(left, top + chrome, width, height, X.ZPixmap, 0xFFFFFFFF).data
        # ZPixmap at depth 24: blue, green, red, padding.
        return sum(1 for i in range(0, len(data), 4)
                   if data[i + 2] > 150 and data[i + 1] < 100 and data[i] < 100)
    finally:
        d.close()


def test_misspelt_words_are_marked_and_corrected_unless_the_page_says_no(rig, product):
    rig.world.route(APP_HOST, "/", body=SPELLING_PAGE)
    # The languages come from the locale: an uninstalled one is passed over.
    app = start(rig, LANGUAGE="xx_YY:en_US")
    chrome = chrome_height(rig, app)
    fields = {name: element_rect(rig, "#" + name) for name in ("checked", "unchecked")}
    for name, (left, top, width, height) in fields.items():
        app.click(left + 10, top + chrome + height // 2)
        wait_until(lambda: page(rig, "document.activeElement.id") == name, 20,
                   f"the click to focus {name}")
        app.type("Thiss is speling ")
        # Every key has reached the field before the next click moves the focus.
        wait_until(lambda: page(rig, f"{name}.value") == "Thiss is speling ", 20,
                   f"the typing into {name}", lambda: page(rig, f"{name}.value"))

    # Marked where checked, not where the page said no.
    wait_until(lambda: red_marks(app, fields["checked"], chrome) > 20, 10,
               "the misspelt words to be marked",
               lambda: red_marks(app, fields["checked"], chrome))
    assert red_marks(app, fields["unchecked"], chrome) == 0

    # The context menu on a misspelt word offers the dictionary's
    # suggestions first; picking the first replaces the word. Where the page
    # said no, the menu has no suggestions: it is shorter by them.
    menu_heights = {}
    for name in ("unchecked", "checked"):
        left, top, width, height = fields[name]
        app.click(left + 2 + word_offset(rig, "Thiss is sp"), top + chrome + height // 2,
                  button=3)
        menu = wait_until(lambda: popup_geometry(app), 10, "the context menu")
        menu_heights[name] = menu[3]
        if name == "unchecked":
            xdotool("key", "Escape", display=app.display)
            wait_until(lambda: popup_geometry(app) is None, 10, "the menu to close")
    assert menu_heights["checked"] > menu_heights["unchecked"] + 60, menu_heights
    # A click on the first item, just below the menu's top edge. Under load
    # the menu may not take a click the moment it maps: click again while it
    # stays open and nothing changed.
    x, y, _, _ = popup_geometry(app)
    xdotool("mousemove", "--sync", str(x + 40), str(y + 22), display=app.display)

    def corrected():
        value = page(rig, "checked.value")
        return value if value != "Thiss is speling " else None
    value = None
    for _ in range(5):
        if popup_geometry(app) is None:
            break
        xdotool("click", "1", display=app.display)
        try:
            value = wait_until(corrected, 3, "a suggestion to replace the word")
            break
        except TimeoutError:
            continue
    value = value or wait_until(corrected, 5, "a suggestion to replace the word",
                                lambda: page(rig, "checked.value"))
    assert re.fullmatch(r"Thiss is [a-z]+ ", value) and value != "Thiss is speling ", value
    assert page(rig, "unchecked.value") == "Thiss is speling "


def word_offset(rig, text):
    """Where `text` ends in the fields' font, in CSS pixels."""
    return page(rig, """(() => {
      const probe = document.createElement('span');
      probe.style.font = getComputedStyle(checked).font;
      probe.style.position = 'absolute'; probe.style.visibility = 'hidden';
      probe.textContent = %s;
      document.body.appendChild(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      return Math.round(width);
    })()""" % json.dumps(text))


def popup_geometry(app):
    """x, y, width, height of the program's open menu (a popup window), or None."""
    from Xlib import X, display
    d = display.Display(app.display)
    try:
        for window in d.screen().root.query_tree().children:
            attributes = window.get_attributes()
            if attributes.override_redirect and attributes.map_state == X.IsViewable:
                g = window.get_geometry()
                if g.width > 50 and g.height > 50:
                    return (g.x, g.y, g.width, g.height)
        return None
    finally:
        d.close()
