"""What a page can make the notification service keep, end to end: action
types, listeners, and the waits of notifications with buttons, against the
desktop's notification server on the test's bus. Each is bounded where it
enters, and a listener ends with the document that registered it. Memory is
read from /proc (the UI process) and printed; the assertions leave a wide
margin."""

import time

import pytest

from rig import sanitizers
from rig.hosts import APP_HOST, APP_URL
from rig.processes import GLIBC_KEEPS_NOTHING, kept_kib, rss_kib
from test_notifications import INVOKE, LISTEN, REGISTER_TYPES, page, server, start  # noqa: F401 (a fixture)


def settled(expression: str) -> str:
    return (f"Promise.resolve().then(() => {expression})"
            ".then(v => ['resolved', v === undefined ? null : v], e => ['rejected', String(e)])")


BIG = "'x'.repeat(3500000)"  # 3.5 MB of text, within a call's 4 MiB
REGISTER_MANY_TYPES = INVOKE + """("plugin:notification|register_action_types", {types: [
  {id: "big" + i, actions: [{id: "a", title: "A", inputPlaceholder: """ + BIG + """}]}]})"""
LISTENER = (INVOKE + "('plugin:notification|register_listener', {event: 'actionPerformed', "
            "handler: window.__VELTRANO_BRIDGE__.channel(() => {})})")
BIG_EVENT_LISTENER = (INVOKE + "('plugin:notification|register_listener', {event: 'e' + "
                      + BIG + ", handler: window.__VELTRANO_BRIDGE__.channel(() => {})})")


def many(rig, count: int, expression_of_i: str, timeout: int = 300):
    """Runs `count` calls one after another; the answers, each settled."""
    script = (f"(async () => {{ const out = []; for (let i = 0; i < {count}; i++) "
              f"out.push(await {settled(expression_of_i)}); return out; }})()")
    return page(rig, script, timeout=timeout)


@pytest.mark.long
def test_what_a_page_keeps_is_capped_with_an_argument_error(rig, product, server):
    app = start(rig)
    page(rig, REGISTER_TYPES)
    before = rss_kib(app.pid)
    # (what, calls, expression of i, answers expected: resolved ones, then the refusal)
    rows = [
        ("100 action types of 3.5 MB", 100, REGISTER_MANY_TYPES,
         62, "invalid args `types` for command `register_action_types`: a page may register at "
             "most 64 action types"),
        ("1,000 listeners", 1000, LISTENER, 64,
         "invalid args `handler` for command `register_listener`: a page may register at most "
         "64 listeners"),
    ]
    for name, count, expression, accepted, refusal in rows:
        answers = many(rig, count, expression)
        assert answers[:accepted] == [["resolved", None]] * accepted, name
        assert answers[accepted:] == [["rejected", refusal]] * (count - accepted), name
    # An event name is a short word.
    assert page(rig, settled(BIG_EVENT_LISTENER), timeout=60) == [
        "rejected", "invalid args `event` for command `register_listener`: an event name may "
                    "be at most 256 bytes long"]
    after = rss_kib(app.pid)
    print(f"\nUI VmRSS {before} KiB before, {after} KiB after 100 action types of 3.5 MB "
          f"and 1,000 listeners")
    assert after - before < 150 * 1024 + sanitizers.retained_kib()
    # What was kept still works: the first listener hears, the types show.
    page(rig, 'new Notification("kept", {actionTypeId: "chat"}); true')
    shown = server.wait_notifications(1)[0]
    assert shown["actions"][1::2][1:] == ["Reply", "Mute"]


# What a type may carry within one call, each kept by the registry only as
# far as its buttons show it.
TYPE_SHAPES = [
    ("a 3.5 MB button title", "[{id: 'a', title: " + BIG + "}]"),
    ("17 buttons with 200 KB titles",
     "Array.from({length: 17}, (_, j) => ({id: 'a' + j, title: 'x'.repeat(200000)}))"),
    ("20,000 small actions", "Array.from({length: 20000}, () => ({id: 'a', title: 'A'}))"),
    ("a 3.5 MB placeholder", "[{id: 'a', title: 'A', inputPlaceholder: " + BIG + "}]"),
]


@pytest.mark.long
def test_sixty_four_action_types_of_any_size_keep_what_their_buttons_show(rig, product, server):
    app = start(rig, GLIBC_TUNABLES=GLIBC_KEEPS_NOTHING)
    # The same way in, refused whole: what a call of this size costs in
    # passing is paid before the figure is taken.
    warm = (INVOKE + "('plugin:notification|register_action_types', {types: [{id: 'w', "
            "actions: [{id: 'a', inputPlaceholder: " + BIG + "}]}]})")
    assert page(rig, settled(warm), timeout=60)[0] == "rejected"
    time.sleep(1)
    before, kept_before = rss_kib(app.pid), kept_kib(app.pid)
    figures = []
    for name, actions in TYPE_SHAPES:
        # 64 types, the most a page may register; each row replaces the last.
        register = (INVOKE + "('plugin:notification|register_action_types', {types: [{id: 'big' "
                    "+ i, actions: " + actions + "}]})")
        assert many(rig, 64, register) == [["resolved", None]] * 64, name
        figures.append((name, rss_kib(app.pid), kept_kib(app.pid)))
    print(f"\nUI VmRSS {before} KiB before 64 action types ({kept_before} KiB kept); after each "
          "shape, VmRSS and what is kept (the allocator keeping no free memory): " +
          "; ".join(f"{name}: +{(rss - before) / 1024:.1f} MiB, kept +"
                    f"{(kept - kept_before) / 1024:.1f} MiB" for name, rss, kept in figures))
    # What is kept leaves out the allocator's free memory and, under the
    # sanitizers, its quarantine: the same bound holds in both builds. The
    # goal is under 16 MiB (printed above); the bound leaves room for what
    # else the program allocates meanwhile (11-24 MiB seen in all), and kept
    # records cost some 200 MiB.
    for name, _, kept in figures:
        assert kept - kept_before < 48 * 1024, name
    # The last ones registered are the ones shown.
    page(rig, LISTEN % '"x"')
    page(rig, 'new Notification("kept", {actionTypeId: "big63"}); true')
    assert server.wait_notifications(1)[0]["actions"][3::2] == ["A"]

@pytest.mark.long
def test_a_wait_keeps_only_a_bounded_record(rig, product, server):
    app = start(rig)
    page(rig, REGISTER_TYPES)
    page(rig, LISTEN % '"only"')
    before = rss_kib(app.pid)
    notify = (INVOKE + "('plugin:notification|notify', {options: {title: 'n' + i, "
              "actionTypeId: 'chat', extra: {big: " + BIG + "}}})")
    assert many(rig, 200, notify) == [["resolved", None]] * 200
    server.wait_notifications(200, timeout=120)
    after = rss_kib(app.pid)
    print(f"\nUI VmRSS {before} KiB before, {after} KiB with 200 awaited notifications "
          "of 3.5 MB each")
    # Kept whole, the options alone would be 700 MB.
    assert after - before < 150 * 1024 + sanitizers.retained_kib()
    # The event still comes, with what identifies the notification.
    last = server.notifications()[-1]
    server.invoke_action(last["id"], "default")
    events = page(rig, "new Promise(r => setTimeout(() => r(window.__events), 1000))")
    assert len(events) == 1
    tag, event = events[0]
    assert event["actionId"] == "tap" and event["notification"]["title"] == last["summary"]
    assert event["notification"]["extra"] == {} and len(event["notification"]) == 23


def test_a_listener_ends_with_its_document(rig, product, server):
    start(rig)
    page(rig, REGISTER_TYPES)
    page(rig, LISTEN % '"first document"')
    page(rig, 'new Notification("heard", {actionTypeId: "chat"}); true')
    assert server.wait_notifications(1)[0]["actions"][1::2][1:] == ["Reply", "Mute"]

    # A new document of the same page, which registers no listener.
    reloaded_after = time.monotonic()
    rig.world.act("location.reload()", host=APP_HOST)
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=30, after=reloaded_after,
                              predicate=lambda b: b["href"] == APP_URL)
    page(rig, 'new Notification("nobody listens", {actionTypeId: "chat"}); true')
    unheard = server.wait_notifications(2)[1]
    assert unheard["summary"] == "nobody listens"
    # No buttons: the body alone, as for a page that never listened.
    assert unheard["actions"] == ["default", ""]
