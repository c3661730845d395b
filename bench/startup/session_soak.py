#!/usr/bin/python3
"""A long session in fast forward, both programs side by side: the
application (on the hosted address) and webkit-reference (the same page on a
second host) run at once on one display, each driving the chat-like fixture
(`spa.html`) through route changes at the fastest pace WebKit allows, and
going back to the start page every few minutes, as days of use compress into
the run. Prints the tree PSS (program and every WebKit helper) of both at
every sample, then the median over the run's last quarter, the peak, and the
figure after a quiet spell.

    /usr/bin/python3 bench/startup/session_soak.py [--minutes 60] [--every 60]
        [--restart-every 10] [--settle 30] [--product PATH] [--reference PATH]

Runs as root, like compare.py. Both programs share the machine's cores
during the run, so times are not compared here, only memory."""

import argparse
import os
import pathlib
import statistics
import sys
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(SOURCE_DIR / "tests/e2e"))

from session_memory import show, tree_pss  # noqa: E402
from rig.hosts import APP_HOST, OUTSIDE_HOSTS  # noqa: E402
from rig.measure import standalone_world  # noqa: E402

BATCH = 270  # route changes per command: 30 s at the fixture's pace


def is_top(beacon) -> bool:
    return beacon.get("top") is True


class Driver(threading.Thread):
    """Drives one program's page until told to stop; counts what it did."""

    def __init__(self, session, app, host: str, restart_every: float):
        super().__init__(daemon=True)
        self.session, self.app, self.host = session, app, host
        self.restart_every = restart_every
        self.stop = threading.Event()
        self.routes = self.restarts = 0
        self.error: Exception | None = None

    def run(self):
        world = self.session.world
        last_restart = time.monotonic()
        try:
            while not self.stop.is_set():
                done = world.eval(f"runRoutes({BATCH}, {self.routes + 1})", host=self.host,
                                  timeout=BATCH)
                self.routes += done["routes"]
                if time.monotonic() - last_restart >= self.restart_every:
                    last_restart = time.monotonic()
                    # The fixture's routes are in-page addresses the web
                    # world does not serve: go back to its start page.
                    world.eval("(setTimeout(() => location.assign('/'), 50), true)",
                               host=self.host)
                    world.wait_for_beacon(is_top, event="load", host=self.host, timeout=90,
                                          after=last_restart, guard=self.app.ensure_running)
                    self.restarts += 1
        except Exception as error:  # reported by the main thread
            self.error = error


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--every", type=float, default=60, help="seconds between samples")
    parser.add_argument("--restart-every", type=float, default=10,
                        help="minutes between returns to the start page")
    parser.add_argument("--settle", type=float, default=30,
                        help="seconds of quiet after the run before the last figure")
    parser.add_argument("--product", default=str(SOURCE_DIR / "build/ci/veltrano-ai"))
    parser.add_argument("--reference", default=str(SOURCE_DIR / "build/ci/webkit-reference"))
    args = parser.parse_args()
    if os.geteuid() != 0 or os.path.exists("/.flatpak-info"):
        parser.error("run as root, on a machine without /.flatpak-info")
    reference_host = OUTSIDE_HOSTS[0]
    page = (HERE / "spa.html").read_bytes()
    with standalone_world(one_at_a_time=False) as new_session:
        sessions = {"product": new_session(), "reference": new_session()}
        world = sessions["product"].world
        world.route(APP_HOST, "/", body=page)
        world.route(reference_host, "/", body=page)
        hosts = {"product": APP_HOST, "reference": reference_host}
        argv = {"product": [os.path.abspath(args.product)],
                "reference": [os.path.abspath(args.reference), f"https://{reference_host}/"]}
        apps = {}
        for name, session in sessions.items():
            apps[name] = session.launch(argv[name])
            world.wait_for_beacon(is_top, event="load", host=hosts[name], timeout=90,
                                  after=apps[name].started, guard=apps[name].ensure_running)
        time.sleep(5)
        samples: dict[str, list[float]] = {name: [] for name in apps}

        def sample(label: str):
            for name, app in apps.items():
                by_name = tree_pss(app)
                samples[name].append(sum(by_name.values()))
                print(f"{label:>9} load avg {os.getloadavg()[0]:5.2f} {name:9} {show(by_name)}",
                      flush=True)

        sample("at load")
        drivers = {name: Driver(sessions[name], apps[name], hosts[name], args.restart_every * 60)
                   for name in apps}
        for driver in drivers.values():
            driver.start()
        start = time.monotonic()
        while (elapsed := time.monotonic() - start) < args.minutes * 60:
            time.sleep(min(args.every, args.minutes * 60 - elapsed))
            sample(f"{(time.monotonic() - start) / 60:6.1f} min")
            if failed := [n for n, d in drivers.items() if d.error]:
                raise SystemExit(f"{failed[0]} stopped: {drivers[failed[0]].error}")
        for driver in drivers.values():
            driver.stop.set()
        for driver in drivers.values():
            driver.join(BATCH + 120)
        run = {name: list(values[1:]) for name, values in samples.items()}
        time.sleep(args.settle)
        sample(f"+{args.settle:g} s")
        for app in apps.values():
            app.ensure_running()
            app.close()
            app.wait_exit(30)

    print(f"\ntree PSS in MiB over {args.minutes:g} minutes; ratio = product / reference")
    for name, driver in drivers.items():
        print(f"{name:9} {driver.routes} route changes, {driver.restarts} returns to the start page")
    rows = {
        "at load": lambda n: samples[n][0],
        "median, last quarter": lambda n: statistics.median(run[n][-max(1, len(run[n]) // 4):]),
        "peak during the run": lambda n: max(run[n]),
        "end of the run": lambda n: run[n][-1],
        f"{args.settle:g} s later": lambda n: samples[n][-1],
    }
    for label, figure in rows.items():
        a, b = figure("product"), figure("reference")
        print(f"{label:22} product {a:7.1f}  reference {b:7.1f}  ratio {a / b:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
