#!/usr/bin/python3
"""Second by second after load: context switches of the UI process and of the
web-view helpers, for the application and for webkit-reference. It shows
*when* a program is busy, which one idle window cannot: a single garbage
collection of the web process lands inside the window for one program and
after it for the other.

    /usr/bin/python3 bench/startup/timeline.py [--seconds 40] [--launches 2]
        [--product PATH] [--reference PATH]

Each line is one launch (fresh profile); each cell is "helpers/UI" for one
second, counting from the `load` beacon. Runs as root, like compare.py."""

import argparse
import os
import pathlib
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(SOURCE_DIR / "tests/e2e"))

import harness  # noqa: E402
from rig.hosts import APP_URL  # noqa: E402
from rig.measure import standalone_world  # noqa: E402


def timeline(session, argv, seconds: int) -> list[tuple[int, int]]:
    with harness.launched(session, argv) as (app, load):
        cells = []
        before = harness.tree_usage(harness.tree(app))
        for second in range(1, seconds + 1):
            time.sleep(max(0.0, load.time + second - time.monotonic()))
            pids = harness.tree(app)
            after = harness.tree_usage(pids)
            helpers = [pid for pid in pids if pid != app.pid]
            cells.append((harness.difference(before, after, helpers).context_switches,
                          harness.difference(before, after, [app.pid]).context_switches))
            before = after
    return cells


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=int, default=40)
    parser.add_argument("--launches", type=int, default=2, help="launches of each program")
    parser.add_argument("--product", default=str(SOURCE_DIR / "build/ci/veltrano-ai"))
    parser.add_argument("--reference", default=str(SOURCE_DIR / "build/ci/webkit-reference"))
    args = parser.parse_args()
    if os.geteuid() != 0 or os.path.exists("/.flatpak-info"):
        parser.error("run as root, on a machine without /.flatpak-info")
    programs = {"product": [os.path.abspath(args.product)],
                "reference": [os.path.abspath(args.reference), APP_URL]}
    print("context switches per second after load, helpers/UI")
    print(f"{'':10}" + "".join(f"{s:>11}" for s in range(1, args.seconds + 1)))
    with standalone_world() as new_session:
        for _ in range(args.launches):
            for name, argv in programs.items():
                cells = timeline(new_session(), argv, args.seconds)
                print(f"{name:10}" + "".join(f"{f'{h}/{u}':>11}" for h, u in cells), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
