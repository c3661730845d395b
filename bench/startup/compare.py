#!/usr/bin/python3
"""Start-up of the application against webkit-reference, the bare WebKit
program on the same address: launch -> `load` of the hosted page, and PSS
summed over the process tree at that moment. The two run alternately, each
launch in a fresh profile and session bus, through the end-to-end rig (Xvfb,
local HTTPS world behind a proxy). Prints every round and the medians.

    /usr/bin/python3 bench/startup/compare.py [--rounds 5] [--product PATH] [--reference PATH]

Runs as root (the rig trusts its test CA inside a private mount namespace)."""

import argparse
import os
import pathlib
import statistics
import sys

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_DIR / "tests/e2e"))

from rig.measure import REFERENCE_URL, measure_launch, standalone_world  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--product", default=os.environ.get(
        "VELTRANO_BIN", str(SOURCE_DIR / "build/ci/veltrano-ai")))
    parser.add_argument("--reference", default=os.environ.get(
        "VELTRANO_REFERENCE_BIN", str(SOURCE_DIR / "build/ci/webkit-reference")))
    args = parser.parse_args()
    args.product, args.reference = map(os.path.abspath, (args.product, args.reference))
    for path in (args.product, args.reference):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")
    if os.geteuid() != 0 or os.path.exists("/.flatpak-info"):
        parser.error("run as root, on a machine without /.flatpak-info")

    programs = {"reference": [args.reference, REFERENCE_URL], "product": [args.product]}
    results = {name: [] for name in programs}
    with standalone_world() as new_session:
        measure_launch(new_session(), programs["reference"])  # warm-up, not counted
        for round_number in range(1, args.rounds + 1):
            for name, argv in programs.items():
                figures = measure_launch(new_session(), argv)
                results[name].append(figures)
                parts = ", ".join(f"{k} {v:.1f}" for k, v in sorted(figures.processes.items()))
                print(f"round {round_number} {name:9} load {figures.load_seconds:6.3f} s  "
                      f"PSS {figures.pss_mib:6.1f} MiB  ({parts})", flush=True)

    print(f"\nmedians over {args.rounds} rounds")
    print(f"{'program':10} {'load (s)':>9} {'PSS (MiB)':>10}")
    for name, runs in results.items():
        print(f"{name:10} {statistics.median(r.load_seconds for r in runs):9.3f} "
              f"{statistics.median(r.pss_mib for r in runs):10.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
