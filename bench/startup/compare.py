#!/usr/bin/python3
"""Start-up and idle figures of the application against webkit-reference, the
bare WebKit program on the same address, through the end-to-end rig (Xvfb,
local HTTPS world behind a proxy, test CA). Per round each program gets a new
profile and session bus: its first launch is the fresh-profile figure, a
second launch in the same profile the warm one. Order alternates (A B, B A).
Prints every launch, then medians, min-max and per-round ratios.

    /usr/bin/python3 bench/startup/compare.py [--rounds 5] [--product PATH] [--reference PATH]
        [--idle-delay 10] [--idle-window 10]

Runs as root (the rig trusts its test CA inside a private mount namespace)."""

import argparse
import os
import pathlib
import statistics
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(SOURCE_DIR / "tests/e2e"))

import harness  # noqa: E402
from rig.hosts import APP_URL  # noqa: E402
from rig.measure import standalone_world  # noqa: E402

METRICS = (  # label, unit, how to read it off a Launch
    ("launch -> load", "s", lambda f: f.load_seconds),
    ("launch -> first paint", "s", lambda f: f.paint_seconds),
    ("tree PSS at load", "MiB", lambda f: f.pss_mib),
    ("tree RSS at load", "MiB", lambda f: f.rss_mib),
    ("idle CPU, tree", "ms", lambda f: f.idle_tree.cpu_seconds * 1000 if f.idle_tree else None),
    ("idle CPU, UI process", "ms", lambda f: f.idle_ui.cpu_seconds * 1000 if f.idle_ui else None),
    ("idle ctx switches, tree", "", lambda f: f.idle_tree.context_switches if f.idle_tree else None),
    ("idle ctx switches, UI", "", lambda f: f.idle_ui.context_switches if f.idle_ui else None),
)


def describe(name: str, profile: str, f: harness.Launch) -> str:
    idle = ""
    if f.idle_tree:
        idle = (f"  idle tree {f.idle_tree.cpu_seconds * 1000:5.0f} ms/{f.idle_tree.context_switches:5d} cs"
                f"  UI {f.idle_ui.cpu_seconds * 1000:4.0f} ms/{f.idle_ui.context_switches:4d} cs")
    died = f"  DIED {f.helpers_died}" if f.helpers_died else ""
    parts = ", ".join(f"{k} {v:.0f}" for k, v in sorted(f.processes.items()))
    return (f"{name:9} {profile:5} load {f.load_seconds:6.3f} s  paint {f.paint_seconds:6.3f} s  "
            f"PSS {f.pss_mib:6.1f} MiB ({parts})  RSS {f.rss_mib:6.1f} MiB{idle}{died}")


def ratio(a, b) -> str:
    return f"{a / b:.2f}" if a is not None and b not in (None, 0) else "-"


def table(results: dict, profile: str) -> None:
    product, reference = results["product"][profile], results["reference"][profile]
    print(f"\n{profile} profile, {len(product)} rounds: median [min-max]; ratio = product / reference")
    print(f"{'figure':26} {'product':>24} {'reference':>24} {'ratio':>6}  per-round ratios")
    for label, unit, read in METRICS:
        a, b = [read(f) for f in product], [read(f) for f in reference]
        if None in a or None in b:
            continue
        cell = lambda v: f"{statistics.median(v):.3g} [{min(v):.3g}-{max(v):.3g}] {unit}"  # noqa: E731
        rounds = " ".join(ratio(x, y) for x, y in zip(a, b))
        print(f"{label:26} {cell(a):>24} {cell(b):>24} "
              f"{ratio(statistics.median(a), statistics.median(b)):>6}  {rounds}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--product", default=os.environ.get(
        "VELTRANO_BIN", str(SOURCE_DIR / "build/ci/veltrano-ai")))
    parser.add_argument("--reference", default=os.environ.get(
        "VELTRANO_REFERENCE_BIN", str(SOURCE_DIR / "build/ci/webkit-reference")))
    parser.add_argument("--idle-delay", type=float, default=10,
                        help="seconds after load before the idle window opens")
    parser.add_argument("--idle-window", type=float, default=10,
                        help="length of the idle window in seconds (0: no idle figures)")
    args = parser.parse_args()
    args.product, args.reference = map(os.path.abspath, (args.product, args.reference))
    for path in (args.product, args.reference):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")
    if os.geteuid() != 0 or os.path.exists("/.flatpak-info"):
        parser.error("run as root, on a machine without /.flatpak-info")

    programs = {"product": [args.product], "reference": [args.reference, APP_URL]}
    results = {name: {"fresh": [], "warm": []} for name in programs}
    with standalone_world() as new_session:
        harness.measure(new_session(), programs["reference"], idle_window=0)  # warm-up, not counted
        for round_number in range(1, args.rounds + 1):
            order = list(programs) if round_number % 2 else list(reversed(programs))
            for name in order:
                session = new_session()  # a new profile: the first launch is a fresh one
                for profile in ("fresh", "warm"):
                    figures = harness.measure(session, programs[name], args.idle_delay,
                                              args.idle_window)
                    results[name][profile].append(figures)
                    print(f"round {round_number} {describe(name, profile, figures)}", flush=True)

    for profile in ("fresh", "warm"):
        table(results, profile)
    return 0


if __name__ == "__main__":
    sys.exit(main())
