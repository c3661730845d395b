#!/usr/bin/python3
"""Start-up and idle figures of the application against webkit-reference, the
bare WebKit program on the same address, through the end-to-end rig (Xvfb,
local HTTPS world behind a proxy, test CA). Per round each program gets a new
profile and session bus: its first launch is the fresh-profile figure, a
second launch in the same profile the warm one. Order alternates (A B, B A).
Prints every launch (with the machine's load average, since the figures
move with it), then per profile a table by phase: medians, min-max, the
ratio of the medians with its goal, and the per-round ratios.

    /usr/bin/python3 bench/startup/compare.py [--rounds 5] [--product PATH] [--reference PATH]
        [--app-mode /usr/bin/chromium] [--baseline PATH] [--no-reference] [--phases]
        [--after-load 10] [--idle-delay 20] [--idle-window 10]

--app-mode adds a second reference, a browser's app mode on the same page
(each profile a new --user-data-dir), with a ratio of its own. --baseline
adds another build of the application (an A/B of two builds in the same
run), with a ratio of its own. --phases traces every launch from outside
(phases.py: exec, uprobes on the toolkit's and WebKit's entry points, the
rig's first request) and prints where the start went: per launch, then per
program the median of each moment.

Runs as root (the rig trusts its test CA inside a private mount namespace)."""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(SOURCE_DIR / "tests/e2e"))

import harness  # noqa: E402
import phases  # noqa: E402
from rig.hosts import APP_URL  # noqa: E402
from rig.measure import standalone_world  # noqa: E402


def _cpu_ms(usage):
    return usage.cpu_seconds * 1000 if usage else None


def _switches(usage):
    return usage.context_switches if usage else None


# label, unit, how to read it off a Launch, goals for the ratio against the
# bare program and against the app mode (None: shown only)
METRICS = (
    ("launch -> first paint", "s", lambda f: f.paint_seconds, 0.80, None),
    ("launch -> load", "s", lambda f: f.load_seconds, 1.00, None),
    ("tree PSS at load", "MiB", lambda f: f.pss_mib, 0.75, None),
    ("tree RSS at load", "MiB", lambda f: f.rss_mib, None, None),
    ("CPU after load, tree", "ms", lambda f: _cpu_ms(f.after_load_tree), 0.60, 1.00),
    ("CPU after load, UI", "ms", lambda f: _cpu_ms(f.after_load_ui), None, None),
    ("ctx sw after load, tree", "", lambda f: _switches(f.after_load_tree), None, None),
    ("idle CPU, tree", "ms", lambda f: _cpu_ms(f.idle_tree), 1.00, None),
    ("idle CPU, UI", "ms", lambda f: _cpu_ms(f.idle_ui), None, None),
    ("idle wake-ups, tree", "", lambda f: _switches(f.idle_tree), 1.00, None),
    ("idle wake-ups, UI", "", lambda f: _switches(f.idle_ui), None, None),
)
REFERENCES = ("reference", "app mode", "baseline")  # the goal columns of METRICS, in order


def goal_of(goals, name):
    index = REFERENCES.index(name)
    return goals[index] if index < len(goals) else None


def describe(name: str, profile: str, f: harness.Launch) -> str:
    idle = ""
    if f.after_load_tree:
        idle += (f"  after load tree {f.after_load_tree.cpu_seconds * 1000:5.0f} ms/"
                 f"{f.after_load_tree.context_switches:5d} cs")
    if f.idle_tree:
        idle += (f"  idle tree {f.idle_tree.cpu_seconds * 1000:5.0f} ms/{f.idle_tree.context_switches:5d} cs"
                f"  UI {f.idle_ui.cpu_seconds * 1000:4.0f} ms/{f.idle_ui.context_switches:4d} cs")
    died = f"  DIED {f.helpers_died}" if f.helpers_died else ""
    parts = ", ".join(f"{k} {v:.0f}" for k, v in sorted(f.processes.items()))
    return (f"{name:9} {profile:5} load {f.load_seconds:6.3f} s  paint {f.paint_seconds:6.3f} s  "
            f"PSS {f.pss_mib:6.1f} MiB ({parts})  RSS {f.rss_mib:6.1f} MiB{idle}{died}")


def uptime() -> str:
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def ratio(a, b) -> str:
    return f"{a / b:.2f}" if a is not None and b not in (None, 0) else "-"


def table(results: dict, profile: str, windows: str) -> None:
    product = results["product"][profile]
    references = [name for name in REFERENCES if name in results]
    print(f"\n{profile} profile, {len(product)} rounds ({windows}): median [min-max]; "
          f"ratio = product / {' and / '.join(references)}")
    header = f"{'figure':24} {'product':>26}"
    for name in references:
        header += f" {name:>26} {'ratio':>6} {'goal':>6}"
    print(header + "  per-round ratios")
    for label, unit, read, *goals in METRICS:
        a = [read(f) for f in product]
        columns = {name: [read(f) for f in results[name][profile]] for name in references}
        if None in a or any(None in b for b in columns.values()):
            continue
        cell = lambda v: f"{statistics.median(v):.3g} [{min(v):.3g}-{max(v):.3g}] {unit}"  # noqa: E731
        line, rounds = f"{label:24} {cell(a):>26}", []
        for name in references:
            b, goal = columns[name], goal_of(goals, name)
            target = f"<={goal:.2f}" if goal is not None else ""
            line += f" {cell(b):>26} {ratio(statistics.median(a), statistics.median(b)):>6} {target:>6}"
            rounds.append(" ".join(ratio(x, y) for x, y in zip(a, b)))
        print(f"{line}  {' | '.join(rounds)}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--product", default=os.environ.get(
        "VELTRANO_BIN", str(SOURCE_DIR / "build/ci/veltrano-ai")))
    parser.add_argument("--reference", default=os.environ.get(
        "VELTRANO_REFERENCE_BIN", str(SOURCE_DIR / "build/ci/webkit-reference")))
    parser.add_argument("--after-load", type=float, default=10,
                        help="length of the window that opens at load (0: no such figures)")
    parser.add_argument("--idle-delay", type=float, default=20,
                        help="seconds after load before the idle window opens")
    parser.add_argument("--idle-window", type=float, default=10,
                        help="length of the idle window in seconds (0: no idle figures)")
    parser.add_argument("--app-mode", metavar="BROWSER",
                        help="a browser whose app mode is the second reference (/usr/bin/chromium)")
    parser.add_argument("--baseline", metavar="PATH",
                        help="another build of the application, measured alternating with --product")
    parser.add_argument("--no-reference", action="store_true",
                        help="leave webkit-reference out (an A/B of two builds only)")
    parser.add_argument("--phases", action="store_true",
                        help="trace every launch's start and print its timeline")
    args = parser.parse_args()
    args.product, args.reference = map(os.path.abspath, (args.product, args.reference))
    if args.baseline:
        args.baseline = os.path.abspath(args.baseline)
    for path in (args.product, args.reference, *([args.app_mode] if args.app_mode else []),
                 *([args.baseline] if args.baseline else [])):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")
    if os.geteuid() != 0 or os.path.exists("/.flatpak-info"):
        parser.error("run as root, on a machine without /.flatpak-info")

    programs = {"product": lambda session: [args.product]}
    if not args.no_reference:
        programs["reference"] = lambda session: [args.reference, APP_URL]
    results = {name: {"fresh": [], "warm": []} for name in programs}
    if args.app_mode:
        # The browser's window gets the size of the application's (its own
        # default is another): the first round starts with the application.
        programs["app mode"] = lambda session: harness.app_mode_argv(
            args.app_mode, session.folder / "app-mode-profile", APP_URL,
            results["product"]["fresh"][0].window_size)
        results["app mode"] = {"fresh": [], "warm": []}
    if args.baseline:
        programs["baseline"] = lambda session: [args.baseline]
        results["baseline"] = {"fresh": [], "warm": []}
    tracer = None
    if args.phases:
        tracer = phases.Tracer([args.product, args.reference,
                                *([args.baseline] if args.baseline else [])])
    print(f"uptime at start: {uptime()}", flush=True)
    try:
        run(args, programs, results, tracer)
    finally:
        if tracer is not None:
            tracer.close()
    print(f"uptime at end: {uptime()}")
    windows = (f"after load: 0-{args.after_load:g} s, idle: {args.idle_delay:g}-"
               f"{args.idle_delay + args.idle_window:g} s after load")
    for profile in ("fresh", "warm"):
        table(results, profile, windows)
        if args.phases:
            phase_table(results, profile)
    return 0


def phase_table(results: dict, profile: str) -> None:
    """Per program, the median of each start-up moment in ms from launch and
    the step from the moment before it."""
    print(f"\n{profile} profile, start-up timeline: median ms from launch (step from the line "
          "above)")
    names = list(results)
    print(f"{'moment':18}" + "".join(f"{name:>20}" for name in names))
    last = {name: 0.0 for name in names}
    for moment in phases.MILESTONES:
        cells, seen = "", False
        for name in names:
            values = [f.moments[moment] * 1000 for f in results[name][profile]
                      if moment in f.moments]
            if not values:
                cells += f"{'-':>20}"
                continue
            seen = True
            median = statistics.median(values)
            cells += f"{f'{median:.0f} (+{median - last[name]:.0f})':>20}"
            last[name] = median
        if seen:
            print(f"{moment:18}{cells}")


def run(args, programs, results, tracer) -> None:
    with standalone_world() as new_session:
        warm_up = new_session()
        first = "reference" if "reference" in programs else "product"
        harness.measure(warm_up, programs[first](warm_up), idle_window=0)  # warm-up, not counted
        for round_number in range(1, args.rounds + 1):
            order = list(programs) if round_number % 2 else list(reversed(programs))
            for name in order:
                session = new_session()  # a new profile: the first launch is a fresh one
                for profile in ("fresh", "warm"):
                    load_average = os.getloadavg()[0]
                    figures = harness.measure(session, programs[name](session), args.idle_delay,
                                              args.idle_window, after_load_window=args.after_load,
                                              tracer=tracer)
                    results[name][profile].append(figures)
                    print(f"round {round_number} load avg {load_average:5.2f} "
                          f"{describe(name, profile, figures)}", flush=True)
                    if tracer is not None:
                        print(f"          {phases.timeline(figures.moments)}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
