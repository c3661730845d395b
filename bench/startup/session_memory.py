#!/usr/bin/python3
"""Memory over a long session: a chat-like single-page application
(`spa.html`) goes through in-page route changes, each rebuilding, growing
and trimming a long message list. Prints the tree PSS (program and every
WebKit helper) at load, right after the route changes and after a quiet
spell, for the application and webkit-reference in alternating order.

    /usr/bin/python3 bench/startup/session_memory.py [--routes 1000] [--rounds 2]
        [--settle 30] [--product PATH] [--reference PATH]

Runs as root, like compare.py."""

import argparse
import os
import pathlib
import statistics
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(SOURCE_DIR / "tests/e2e"))

import harness  # noqa: E402
from rig import processes  # noqa: E402
from rig.hosts import APP_HOST, APP_URL  # noqa: E402
from rig.measure import standalone_world  # noqa: E402


def tree_pss(app) -> dict[str, float]:
    """PSS in MiB by program name over the launch's tree."""
    by_name: dict[str, float] = {}
    for pid in harness.tree(app):
        name = processes.program_name(pid) or "?"
        by_name[name] = by_name.get(name, 0.0) + harness._rollup(pid).get("Pss", 0) / 1024
    return by_name


def session_figures(session, argv, routes: int, settle: float) -> list[dict[str, float]]:
    session.world.route(APP_HOST, "/", body=(HERE / "spa.html").read_bytes())
    app = session.launch(argv)
    try:
        session.world.wait_for_beacon(lambda b: b["top"], event="load", host=APP_HOST,
                                      timeout=90, after=app.started, guard=app.ensure_running)
        time.sleep(5)
        figures = [tree_pss(app)]
        done = session.world.eval(f"runRoutes({routes})", host=APP_HOST, timeout=60 + routes)
        assert done["routes"] == routes, done
        figures.append(tree_pss(app))
        time.sleep(settle)
        figures.append(tree_pss(app))
        app.ensure_running()
        app.close()
        app.wait_exit(30)
        return figures
    finally:
        app.kill()


def show(by_name: dict[str, float]) -> str:
    parts = ", ".join(f"{k} {v:.0f}" for k, v in sorted(by_name.items()))
    return f"{sum(by_name.values()):6.1f} MiB ({parts})"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--routes", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--settle", type=float, default=30,
                        help="seconds of quiet after the route changes before the last figure")
    parser.add_argument("--product", default=str(SOURCE_DIR / "build/ci/veltrano-ai"))
    parser.add_argument("--reference", default=str(SOURCE_DIR / "build/ci/webkit-reference"))
    args = parser.parse_args()
    if os.geteuid() != 0 or os.path.exists("/.flatpak-info"):
        parser.error("run as root, on a machine without /.flatpak-info")
    programs = {"product": [os.path.abspath(args.product)],
                "reference": [os.path.abspath(args.reference), APP_URL]}
    stages = ("at load", f"after {args.routes} routes", f"{args.settle:g} s later")
    totals = {name: {stage: [] for stage in stages} for name in programs}
    with standalone_world() as new_session:
        for round_number in range(1, args.rounds + 1):
            order = list(programs) if round_number % 2 else list(reversed(programs))
            for name in order:
                load_average = os.getloadavg()[0]
                figures = session_figures(new_session(), programs[name], args.routes, args.settle)
                for stage, by_name in zip(stages, figures):
                    totals[name][stage].append(sum(by_name.values()))
                    print(f"round {round_number} load avg {load_average:5.2f} {name:9} "
                          f"{stage:20} {show(by_name)}", flush=True)
    print(f"\ntree PSS, median of {args.rounds} rounds; ratio = product / reference")
    for stage in stages:
        a, b = (statistics.median(totals[n][stage]) for n in programs)
        print(f"{stage:20} product {a:6.1f} MiB  reference {b:6.1f} MiB  ratio {a / b:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
