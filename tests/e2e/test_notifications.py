"""Desktop notifications, end to end: the page's standard Notification
interface in the real web view, the command bridge, and the desktop's
notification server on the test's private session bus.

The server is python3-dbusmock's notification daemon (it records every call
and emits ActionInvoked / NotificationClosed when told to), and once dunst,
a real server, on the test display."""

import json
import os
import shutil
import signal
import subprocess
import time

import pytest

from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until

SERVER = "org.freedesktop.Notifications"
SERVER_PATH = "/org/freedesktop/Notifications"
MOCK_IFACE = "org.freedesktop.DBus.Mock"
PRODUCT = "VELTRANO AI"
IDENTIFIER = "ai.veltrano.app"

# A page of the hosted application that notes, before any other script of
# its own, what the permission read at the very start.
EARLY_PAGE = """<!doctype html><html><head><meta charset="utf-8">
<script>window.__permissionAtStart = String(window.Notification && Notification.permission);</script>
<script src="/__rig/probe.js"></script></head><body>notifications</body></html>"""

# Page helpers, run through the rig's command channel.
INVOKE = "window.__VELTRANO_BRIDGE__.invoke"
LISTEN = """(async () => {
  window.__events = window.__events || [];
  const tag = %s;
  const handler = window.__VELTRANO_BRIDGE__.channel(m => window.__events.push([tag, m]));
  await %s("plugin:notification|register_listener", {event: "actionPerformed", handler});
  return Number(handler.split(":")[1]);
})()""" % ("%s", INVOKE)
REGISTER_TYPES = INVOKE + """("plugin:notification|register_action_types", {types: [
  {id: "chat", actions: [{id: "reply", title: "Reply"}, {id: "mute", title: "Mute"}]},
  {id: "single", actions: [{id: "open", title: "Open"}]}]})"""


def dbus_module():
    try:
        import dbus  # Debian's python3-dbus, beside python3-dbusmock
    except ImportError:
        pytest.skip("python3-dbus is needed (run with /usr/bin/python3)")
    return dbus


def plain(value):
    """dbus-python values as plain Python ones."""
    dbus = dbus_module()
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte)):
        return int(value)
    return value


class MockServer:
    """dbusmock's notification daemon on the test's bus, with
    CloseNotification reporting reason 3 (closed by a call) as servers do."""

    def __init__(self, rig, capabilities="actions body body-markup"):
        dbus = dbus_module()
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon",
             "-p", json.dumps({"capabilities": capabilities})],
            env=rig.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.bus = dbus.bus.BusConnection(rig.bus.address)
        wait_until(lambda: self.bus.name_has_owner(SERVER), 20, "the mock notification server")
        self.mock = dbus.Interface(self.bus.get_object(SERVER, SERVER_PATH), MOCK_IFACE)
        self.mock.AddMethod(SERVER, "CloseNotification", "u", "",
                            'self.EmitSignal("", "NotificationClosed", "uu", [args[0], 3])')

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.bus.close()

    def notifications(self):
        """Every Notify call so far, in order; the server's id of the n-th is n."""
        keys = ("app_name", "replaces_id", "icon", "summary", "body", "actions", "hints",
                "timeout")
        calls = self.mock.GetMethodCalls("Notify")
        return [dict(zip(keys, plain(args)), id=index + 1)
                for index, (_, args) in enumerate(calls)]

    def wait_notifications(self, count, timeout=20):
        return wait_until(lambda: (lambda n: n if len(n) >= count else None)(self.notifications()),
                          timeout, f"{count} Notify calls", self.notifications)

    def closed_by_client(self):
        return [plain(args)[0] for _, args in self.mock.GetMethodCalls("CloseNotification")]

    def invoke_action(self, server_id, key):
        self.mock.EmitSignal(SERVER, "ActionInvoked", "us", [server_id, key])

    def close(self, server_id, reason=2):
        self.mock.EmitSignal(SERVER, "NotificationClosed", "uu", [server_id, reason])


@pytest.fixture
def server(rig):
    mock = MockServer(rig)
    yield mock
    mock.stop()


def by_summary(notifications):
    """Commands run several at a time: calls made together reach the server
    in any order."""
    return {n["summary"]: n for n in notifications}


def start(rig, **env):
    app = rig.launch_product(**env)
    rig.world.wait_for_beacon(lambda b: b["top"] and b["href"] == APP_URL, event="load",
                              host=APP_HOST, timeout=60)
    return app


def page(rig, script, timeout=30):
    return rig.world.eval(script, host=APP_HOST, timeout=timeout)


def events(rig):
    return page(rig, "window.__events || []")


def wait_events(rig, count):
    return wait_until(lambda: (lambda e: e if len(e) >= count else None)(events(rig)), 20,
                      f"{count} actionPerformed events", lambda: events(rig))


def settle(rig, seconds=1.0):
    """Long enough for a wrongly sent event to reach the page, were it sent."""
    time.sleep(seconds)
    return events(rig)


def test_page_interface_permission_and_what_the_server_receives(rig, product, server):
    rig.world.route(APP_HOST, "/", body=EARLY_PAGE)
    app = start(rig)
    assert page(rig, "window.__permissionAtStart") == "default"
    wait_until(lambda: page(rig, "Notification.permission") == "granted", 20,
               "the initial query to grant permission")
    assert page(rig, "Notification.requestPermission()") == "granted"
    assert page(rig, """(() => {
      const d = Object.getOwnPropertyDescriptor(Notification, "permission");
      let error;
      try { Notification.permission = "denied"; } catch (e) { error = e; }
      return [d.enumerable, d.configurable, error instanceof Error, error && error.message,
              Notification.permission];
    })()""") == [True, False, True, "Readonly property", "granted"]

    # Title only; with and without `new`; the options object is the page's
    # own, written and frozen, and cannot send twice.
    assert page(rig, """(() => {
      const made = new Notification("Only a title");
      const o = {body: "second"};
      Notification("Called plainly", o);
      let again;
      try { new Notification("Again", o); again = "sent"; } catch (e) { again = e.constructor.name; }
      return [Object.keys(made).length, o.title, Object.isFrozen(o), again];
    })()""") == [0, "Called plainly", True, "TypeError"]
    shown = by_summary(server.wait_notifications(2))
    first, second = shown["Only a title"], shown["Called plainly"]
    assert first["app_name"] == PRODUCT
    # Nobody listens, so no buttons; the body alone is clickable (it brings
    # the window forward).
    assert (first["summary"], first["body"], first["actions"]) == \
        ("Only a title", "", ["default", ""])
    assert first["hints"] == {"desktop-entry": IDENTIFIER, "suppress-sound": True}
    assert (second["summary"], second["body"]) == ("Called plainly", "second")

    # No title; the page's icon, silence and schedule change nothing; sounds.
    page(rig, """(() => {
      new Notification(undefined, {body: "untitled"});
      new Notification("Icon", {icon: "https://outside.example/i.png", silent: true,
                                schedule: {at: {date: "2031-01-01T00:00:00Z"}}});
      new Notification("Default sound", {sound: "NSUserNotificationDefaultSoundName"});
      new Notification("Named sound", {sound: "bell"});
      new Notification("Mac sound", {sound: "Glass"});
      new Notification("Spaced sound", {sound: "Door Bell"});
      new Notification("Path sound", {sound: "../../sounds/x.oga"});
      new Notification("Markup", {body: '<a href="https://x">x</a> & <b>bold</b>'});
    })()""")
    shown = by_summary(server.wait_notifications(10)[2:])
    assert set(shown) == {PRODUCT, "Icon", "Default sound", "Named sound", "Mac sound",
                          "Spaced sound", "Path sound", "Markup"}
    assert shown[PRODUCT]["body"] == "untitled"
    assert shown["Icon"]["icon"] == IDENTIFIER and shown["Icon"]["hints"]["suppress-sound"] is True
    assert shown["Default sound"]["hints"]["sound-name"] == "message-new-instant"
    assert "suppress-sound" not in shown["Default sound"]["hints"]
    assert shown["Named sound"]["hints"]["sound-name"] == "bell"
    # Other systems' names go to the server as they are; a path-like one is
    # dropped and the notification is silent.
    assert shown["Mac sound"]["hints"]["sound-name"] == "Glass"
    assert shown["Spaced sound"]["hints"]["sound-name"] == "Door Bell"
    assert "sound-name" not in shown["Path sound"]["hints"]
    assert shown["Path sound"]["hints"]["suppress-sound"] is True
    # The server renders body markup: the page's text arrives escaped.
    assert shown["Markup"]["body"] == ("&lt;a href=&quot;https://x&quot;&gt;x&lt;/a&gt; &amp; "
                                       "&lt;b&gt;bold&lt;/b&gt;")
    assert app.running()


def test_commands_answers_and_refusals(rig, product, server):
    start(rig)
    call = INVOKE + "(%s, %s).then(v => ['ok', v], e => ['error', e])"
    assert page(rig, call % ('"plugin:notification|notify"', '{options: {title: "direct"}}')) \
        == ["ok", None]
    assert page(rig, call % ('"plugin:notification|is_permission_granted"', "{}")) == ["ok", True]
    assert page(rig, call % ('"plugin:notification|remove_active"', "{}")) == ["ok", None]
    assert page(rig, call % ('"plugin:notification|cancel"', "{}")) == \
        ["error", "Command cancel not found"]
    assert page(rig, call % ('"plugin:notification|notify"', "{}")) == [
        "error", "invalid args `options` for command `notify`: "
                 "command notify missing required key options"]
    assert page(rig, call % ('"plugin:notification|notify"', '{options: {title: 5}}')) == [
        "error", "invalid args `options` for command `notify`: "
                 "invalid type: integer `5`, expected a string"]
    assert page(rig, call % ('"plugin:notification|register_action_types"',
                             '{types: [{id: "t", actions: [{id: "a"}]}]}')) == [
        "error", "invalid args `types` for command `register_action_types`: "
                 "missing field `title`"]
    assert page(rig, call % ('"plugin:notification|register_listener"',
                             '{event: "actionPerformed", handler: "7"}')) == [
        "error", "invalid args `handler` for command `register_listener`: invalid channel value "
                 "`7`, expected a string in the `__CHANNEL__:ID` format"]
    time.sleep(0.5)
    assert [n["summary"] for n in server.notifications()] == ["direct"]


def test_sign_in_page_is_refused_and_keeps_permission_default(rig, product, server):
    start(rig)
    rig.world.act("location.href = 'https://login.veltauth.io/'", host=APP_HOST)
    rig.world.wait_for_beacon(event="load", host="login.veltauth.io", timeout=60)
    login = lambda script: rig.world.eval(script, host="login.veltauth.io")  # noqa: E731
    assert login("typeof Notification.requestPermission") == "function"  # the script is there
    assert login("Notification.requestPermission().then(() => 'granted?', e => e)") == \
        "Command plugin:notification|request_permission not allowed by ACL"
    login("new Notification('from the sign-in page'); true")
    time.sleep(1)
    assert login("Notification.permission") == "default"
    assert server.notifications() == []


def test_actions_listeners_and_events(rig, product, server):
    start(rig)
    page(rig, REGISTER_TYPES)

    # Nobody listens: the type is not even consulted (no buttons).
    page(rig, 'new Notification("unheard", {actionTypeId: "chat"}); true')
    assert server.wait_notifications(1)[0]["actions"] == ["default", ""]

    first_channel = page(rig, LISTEN % '"first"')
    page(rig, 'new Notification("chat", {actionTypeId: "chat", body: "b"}); true')
    chat = server.wait_notifications(2)[1]
    keys = chat["actions"][0::2]
    assert chat["actions"][0:2] == ["default", ""]
    assert chat["actions"][1::2][1:] == ["Reply", "Mute"]
    server.invoke_action(chat["id"], keys[2])  # picks "Mute", the second action
    [(tag, event)] = wait_events(rig, 1)
    assert tag == "first" and event["actionId"] == "mute" and event["inputValue"] is None
    notification = event["notification"]
    assert len(notification) == 23
    assert notification["body"] == "b" and notification["actionTypeId"] == "chat"
    assert notification["title"] == "chat" and notification["schedule"] is None
    assert notification["extra"] == {} and notification["inboxLines"] == []
    assert notification["silent"] is False and isinstance(notification["id"], int)
    assert chat["id"] in server.closed_by_client()  # an answered notification is taken away

    # A click on the body is a "tap"; closing or dismissing sends nothing,
    # nor does a signal about somebody else's notification.
    page(rig, """new Notification("tap me", {actionTypeId: "chat"});
                 new Notification("close me", {actionTypeId: "chat"}); true""")
    shown = by_summary(server.wait_notifications(4))
    tapped, closed = shown["tap me"], shown["close me"]
    server.invoke_action(closed["id"] + 100, "default")
    server.close(closed["id"], 2)
    server.invoke_action(closed["id"], "default")  # too late: it is gone
    server.invoke_action(tapped["id"], "default")
    assert [e["actionId"] for _, e in wait_events(rig, 2)] == ["mute", "tap"]
    assert len(settle(rig)) == 2

    # One action, one button; a listener but no actions: no buttons, no event.
    page(rig, """new Notification("one", {actionTypeId: "single"});
                 new Notification("none", {actionTypeId: "unknown"}); true""")
    shown = by_summary(server.wait_notifications(6))
    one, none = shown["one"], shown["none"]
    assert one["actions"][0:2] == ["default", ""] and one["actions"][3::2] == ["Open"]
    assert none["actions"] == ["default", ""]
    server.invoke_action(none["id"], "default")
    assert len(settle(rig)) == 2

    # Two listeners receive in registration order; after remove_listener only
    # the other one does.
    page(rig, LISTEN % '"second"')
    page(rig, 'new Notification("both", {actionTypeId: "single"}); true')
    both = server.wait_notifications(7)[6]
    server.invoke_action(both["id"], both["actions"][2])
    assert [(t, e["actionId"]) for t, e in wait_events(rig, 4)[2:]] == [
        ("first", "open"), ("second", "open")]
    page(rig, INVOKE + '("plugin:notification|remove_listener", '
                       '{event: "actionPerformed", channelId: %d})' % first_channel)
    page(rig, 'new Notification("after removal", {actionTypeId: "single"}); true')
    after = server.wait_notifications(8)[7]
    server.invoke_action(after["id"], "default")
    assert [(t, e["actionId"]) for t, e in wait_events(rig, 5)[4:]] == [("second", "tap")]
    assert len(settle(rig)) == 5


def thread_count(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def test_a_thousand_awaited_notifications_hold_no_threads(rig, product, server):
    app = start(rig)
    page(rig, REGISTER_TYPES)
    page(rig, LISTEN % '"only"')
    page(rig, 'for (let i = 0; i < 20; i++) new Notification("warm " + i, {actionTypeId: "chat"}); true')
    server.wait_notifications(20)
    time.sleep(1)
    before = thread_count(app.pid)
    page(rig, 'for (let i = 0; i < 1000; i++) new Notification("n" + i, {actionTypeId: "chat"}); true')
    shown = by_summary(server.wait_notifications(1020, timeout=120))
    during = thread_count(app.pid)
    # The newest still await an answer; the oldest gave way to them, so a
    # click on one of those reports nothing.
    server.invoke_action(shown["warm 0"]["id"], "default")
    server.invoke_action(shown["n999"]["id"], "default")
    [(_, event)] = wait_events(rig, 1)
    assert event["notification"]["title"] == "n999"
    assert len(settle(rig)) == 1
    print(f"UI process threads: {before} before, {during} with 1,000 awaited notifications")
    assert during <= before + 2


def test_server_without_actions_gets_no_click_on_a_plain_notification(rig, product):
    server = MockServer(rig, capabilities="body")
    try:
        start(rig)
        page(rig, 'new Notification("before anyone listens"); true')
        assert server.wait_notifications(1)[0]["actions"] == []
        # Awaited ones are offered as before: the server may ignore them.
        page(rig, REGISTER_TYPES)
        page(rig, LISTEN % '"x"')
        page(rig, 'new Notification("awaited", {actionTypeId: "single"}); true')
        awaited = server.wait_notifications(2)[1]
        assert awaited["actions"][0:2] == ["default", ""] and awaited["actions"][3::2] == ["Open"]
        page(rig, 'new Notification("plain", {actionTypeId: "unknown"}); true')
        assert server.wait_notifications(3)[2]["actions"] == []
    finally:
        server.stop()


def test_no_notification_server_answers_null_and_blocks_nothing(rig, product, tmp_path):
    # A bus of its own that can start nothing, so that no installed server
    # (dunst has an activation file) is started on demand. (Without any
    # session bus the web view's own sandbox cannot start, so that case never
    # reaches a page.)
    config = tmp_path / "bus.conf"
    config.write_text("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>""")
    out = subprocess.run(["dbus-daemon", f"--config-file={config}", "--fork", "--nopidfile",
                          "--print-address=1", "--print-pid=1"], capture_output=True, text=True,
                         check=True, timeout=10, env=rig.env()).stdout.split()
    address, pid = out[0], int(out[1])
    try:
        app = rig.launch_product(DBUS_SESSION_BUS_ADDRESS=address)
        rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
        page(rig, REGISTER_TYPES)
        page(rig, LISTEN % '"x"')
        started = time.monotonic()
        assert page(rig, """Promise.all([
          %s("plugin:notification|notify", {options: {title: "awaited", actionTypeId: "chat"}}),
          %s("plugin:notification|notify", {options: {title: "plain"}})])""" % (
            INVOKE, INVOKE)) == [None, None]
        assert time.monotonic() - started < 2
        assert page(rig, "new Notification('again'); Notification.requestPermission()") == \
            "granted"
        assert settle(rig) == [] and app.running()
    finally:
        os.kill(pid, signal.SIGTERM)


@pytest.mark.skipif(shutil.which("dunst") is None or shutil.which("dunstctl") is None,
                    reason="dunst is not installed")
def test_dunst_default_action_reaches_the_page_as_tap(rig, product):
    dunst = subprocess.Popen(["dunst"], env=rig.env(), stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    try:
        wait_until(lambda: rig.run(["dunstctl", "count", "displayed"]).returncode == 0, 20,
                   "dunst on the bus")
        start(rig)
        page(rig, REGISTER_TYPES)
        page(rig, LISTEN % '"dunst"')
        page(rig, 'new Notification("From the page", {body: "<i>kept</i>", actionTypeId: "chat"}); true')
        wait_until(lambda: rig.run(["dunstctl", "count", "displayed"]).stdout.strip() == "1", 20,
                   "dunst to show the notification",
                   lambda: rig.run(["dunstctl", "count", "displayed"]).stdout)
        done = rig.run(["dunstctl", "action", "0"])
        assert done.returncode == 0, done.stderr
        [(_, event)] = wait_events(rig, 1)
        assert event["actionId"] == "tap"
        assert event["notification"]["title"] == "From the page"
        # Answered, the notification is taken off the screen.
        wait_until(lambda: rig.run(["dunstctl", "count", "displayed"]).stdout.strip() == "0", 20,
                   "the answered notification to go")
    finally:
        dunst.terminate()
        dunst.wait(10)
