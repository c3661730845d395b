"""Soak: long runs of what a day of use does (reloads, bridge calls,
notifications with a listener and buttons, links routed outside) against the
real application. After each phase the UI process's RSS, threads and open
descriptors come back to within a small margin of their level after warm-up,
and no web-view helper process has died. Prints the figures.

VEL_SOAK_SCALE: "short" (default, the CI form: 50 / 500 / 100 / 20), "full"
(1,000 / 10,000 / 2,000 / 500), or a number, the fraction of the full form.

    VELTRANO_BIN=build/ci/veltrano-ai /usr/bin/python3 -m pytest -q -s tests/soak"""

import dataclasses
import os
import time

import pytest

from rig.hosts import APP_HOST, APP_URL
from rig.waiting import wait_until
from test_notifications import LISTEN, REGISTER_TYPES, MockServer

FULL = {"reloads": 1000, "bridge_calls": 10000, "notifications": 2000, "outside_links": 500}
SHORT = {"reloads": 50, "bridge_calls": 500, "notifications": 100, "outside_links": 20}
OPEN_INTERVAL = 1.1  # seconds; just slower than the opener's steady rate

# Margins over the level after warm-up. RSS moves with the allocator's
# caches; threads with GLib's worker pools, which shrink again when idle.
RSS_MARGIN_KIB = 24 * 1024
RSS_MARGIN_SHARE = 0.10
THREAD_MARGIN = 3
FD_MARGIN = 4
SETTLE_SECONDS = 30  # how long a level may take to come back (idle pools exit)


def counts() -> dict:
    scale = os.environ.get("VEL_SOAK_SCALE", "short").strip().lower()
    if scale == "short":
        return dict(SHORT)
    if scale == "full":
        return dict(FULL)
    try:
        share = float(scale)
    except ValueError:
        raise pytest.UsageError(f"VEL_SOAK_SCALE must be short, full or a number: {scale!r}")
    return {name: max(1, round(n * share)) for name, n in FULL.items()}


@dataclasses.dataclass(frozen=True)
class Level:
    rss_kib: int
    threads: int
    fds: int

    @staticmethod
    def of(pid: int) -> "Level":
        with open(f"/proc/{pid}/status") as status:
            rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
        return Level(rss, len(os.listdir(f"/proc/{pid}/task")), len(os.listdir(f"/proc/{pid}/fd")))

    def within(self, base: "Level") -> bool:
        return (self.rss_kib <= base.rss_kib * (1 + RSS_MARGIN_SHARE) + RSS_MARGIN_KIB
                and self.threads <= base.threads + THREAD_MARGIN
                and self.fds <= base.fds + FD_MARGIN)

    def __str__(self) -> str:
        return f"RSS {self.rss_kib / 1024:6.1f} MiB, {self.threads:3d} threads, {self.fds:3d} fds"


def page(rig, script, timeout=60):
    return rig.world.eval(script, host=APP_HOST, timeout=timeout)


class Soak:
    def __init__(self, rig, server):
        self.rig, self.server = rig, server
        self.app = rig.launch_product()
        self.load = self._wait_load(self.app.started)
        page(rig, REGISTER_TYPES)
        page(rig, LISTEN % '"soak"')
        self.notified = 0  # notifications shown so far (the server numbers them 1, 2, ...)
        self.helpers: list[tuple[int, str]] = []

    def _wait_load(self, after):
        return self.rig.world.wait_for_beacon(
            lambda b: b["top"] and b["href"] == APP_URL, event="load", host=APP_HOST,
            timeout=90, after=after, guard=self.app.ensure_running)

    # -- phases ---------------------------------------------------------
    def reloads(self, n):
        for _ in range(n):
            before = time.monotonic()
            self.rig.world.act("location.reload()", host=APP_HOST, timeout=60)
            self._wait_load(before)
        # The listener belonged to the document that is gone: listen again.
        page(self.rig, LISTEN % '"soak"')

    def bridge_calls(self, n):
        done = page(self.rig, """(async () => {
          let ok = 0;
          for (let i = 0; i < %d; i++) {
            const v = await window.__VELTRANO_BRIDGE__.invoke("plugin:app|version", {});
            if (typeof v === "string" && v.length) ok++;
          }
          return ok; })()""" % n, timeout=60 + n * 0.05)
        assert done == n

    def notifications(self, n):
        page(self.rig, "window.__events = []; true")
        page(self.rig, """for (let i = 0; i < %d; i++)
          new Notification("soak " + i, {actionTypeId: "chat", body: "b"}); true""" % n)
        shown = self.server.wait_notifications(self.notified + n, timeout=60 + n * 0.1)
        fresh = shown[self.notified:]
        self.notified += n
        for note in fresh:  # a button on every one: each awaits and then delivers an event
            assert note["actions"][1::2][1:] == ["Reply", "Mute"], note["actions"]
            self.server.invoke_action(note["id"], note["actions"][2])
        wait_until(lambda: page(self.rig, "window.__events.length") >= n, 60 + n * 0.1,
                   f"{n} actionPerformed events", lambda: page(self.rig, "window.__events.length"))

    def outside_links(self, n):
        opener = self.rig.opener
        start = len(opener.opened())
        for i in range(n):
            page(self.rig, "setTimeout(() => { location.href = %r; }, 0), null"
                 % f"https://outside.example/soak/{i}")
            opener.wait_opened(start + i + 1, timeout=30)
            # Opening outside takes one address a second once its burst is
            # spent: click no faster, or the next one is dropped by design.
            time.sleep(OPEN_INTERVAL)
        assert opener.opened()[start:] == [f"https://outside.example/soak/{i}" for i in range(n)]

    # -- checks ---------------------------------------------------------
    def settled_level(self, base: Level | None) -> Level:
        """The UI process's level once it has come back within the margin of
        `base` (or, without a base, after a short pause)."""
        if base is None:
            time.sleep(3)
            return Level.of(self.app.pid)
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            self.app.ensure_running()
            level = Level.of(self.app.pid)
            if level.within(base) or time.monotonic() > deadline:
                return level
            time.sleep(1)

    def assert_helpers_alive(self):
        self.app.ensure_running()
        alive = {pid for pid, _ in self.app.webkit_processes()}
        died = [helper for helper in self.helpers if helper[0] not in alive]
        assert not died, f"web-view helper processes died: {died}"


def test_soak(rig, product):
    plan = counts()
    server = MockServer(rig)
    try:
        soak = Soak(rig, server)
        # Warm-up: one small round of each phase fills caches and pools.
        soak.reloads(3)
        soak.bridge_calls(100)
        soak.notifications(10)
        soak.outside_links(2)
        base = soak.settled_level(None)
        soak.helpers = soak.app.webkit_processes()
        print(f"\nsoak {plan}\nafter warm-up        {base}  helpers {soak.helpers}")
        faults = []
        for phase, n in plan.items():
            started = time.monotonic()
            getattr(soak, phase)(n)
            seconds = time.monotonic() - started
            level = soak.settled_level(base)
            print(f"after {n:5d} {phase:14} {level}  ({seconds:.1f} s)", flush=True)
            soak.assert_helpers_alive()
            if not level.within(base):
                faults.append(f"{phase}: {level} against {base} after warm-up")
        assert not faults, "levels did not come back: " + "; ".join(faults)
    finally:
        server.stop()
