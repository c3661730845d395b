#!/usr/bin/python3
"""What watching a streamed answer costs: the application against the bare
WebKit program (with WebKit's defaults, and again with the renderers the
application chose for this machine) and a browser's app mode (in a window of
the application's size), on the same chat page (chat_page.py) through the
end-to-end rig (Xvfb, local HTTPS world behind a proxy, test CA).

For each launch, from the page's `stream-start` beacon to its `stream-end`
beacon: CPU time and context switches (wake-ups) of the whole process tree
and of the UI process alone (a browser's is its main process), and the
animation frames in which the page drew tokens. Each program gets a new
profile per round; the order alternates. Prints every launch, then a table
of medians and the ratio of the application to each of them.

    /usr/bin/python3 bench/streaming/compare.py [--rounds 3] [--seconds 30]
        [--product PATH] [--reference PATH] [--app-mode /usr/bin/chromium]

Runs as root (the rig trusts its test CA inside a private mount namespace)."""

import argparse
import dataclasses
import os
import pathlib
import statistics
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(SOURCE_DIR / "bench/startup"))
sys.path.insert(0, str(SOURCE_DIR / "tests/e2e"))

import chat_page  # noqa: E402
import harness  # noqa: E402
from rig.hosts import APP_HOST, APP_URL  # noqa: E402
from rig.measure import standalone_world  # noqa: E402


@dataclasses.dataclass
class Stream:
    seconds: float  # between the two beacons, as the rig received them
    tree: harness.Usage
    ui: harness.Usage
    frames: int
    tokens: int


def _top(event):
    return lambda b: b.get("top") is True and b.get("event") == event


# The variables by which GTK and WebKit are told how to draw.
RENDERING_PREFIXES = ("GSK_", "GDK_", "WEBKIT_", "LIBGL_")


def rendering_environment(app) -> dict:
    """The drawing variables the program set in its own environment at
    start, the renderers it chose for this machine, as its web process
    inherited them (a process's own /proc environ shows only what it was
    started with)."""
    web = [pid for pid, name in app.webkit_processes() if name == "WebKitWebProcess"]
    if not web:
        return {}
    with open(f"/proc/{web[0]}/environ", "rb") as environ:
        entries = dict(e.decode(errors="replace").split("=", 1)
                       for e in environ.read().split(b"\0") if b"=" in e)
    return {name: value for name, value in entries.items()
            if name.startswith(RENDERING_PREFIXES) and app.env.get(name) != value}


def same_renderers(rendering: dict) -> dict:
    """The bare program's variables for the renderers the application chose.
    Where the application rasterises on the CPU it also draws pages without
    compositing (a web view setting, not a variable): WebKit's own variable
    for that is added."""
    env = dict(rendering)
    if rendering.get("WEBKIT_SKIA_ENABLE_CPU_RENDERING") == "1":
        env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
    return env


@dataclasses.dataclass
class Look:
    """What the application's launch showed of itself, for the references
    to copy: its window's size and the renderers it chose."""
    width: int = 0
    height: int = 0
    rendering: dict = dataclasses.field(default_factory=dict)


def measure(session, argv, seconds: float, env: dict | None = None, look: Look | None = None,
            timeout: float = 90) -> Stream:
    """One launch of argv (with env added to the session's environment);
    `look`, when given, is filled from this launch."""
    chat_page.serve(session.world, APP_HOST, seconds)
    app = session.launch(argv, **(env or {}))
    try:
        start = session.world.wait_for_beacon(_top("stream-start"), host=APP_HOST, timeout=timeout,
                                              after=app.started, guard=app.ensure_running)
        if look is not None:
            geometry = app.geometry()
            look.width, look.height = geometry["width"], geometry["height"]
            look.rendering = rendering_environment(app)
        pids = harness.tree(app)
        before = harness.tree_usage(pids)
        end = session.world.wait_for_beacon(_top("stream-end"), host=APP_HOST,
                                            timeout=seconds * 3 + timeout, after=start.time,
                                            guard=app.ensure_running)
        pids = harness.tree(app)
        after = harness.tree_usage(pids)
        figures = Stream(end.time - start.time, harness.difference(before, after, pids),
                         harness.difference(before, after, [app.pid]), end["frames"], end["tokens"])
        app.close()
        try:
            app.wait_exit(30)
        except Exception:  # the figures stand; the launch is ended below
            print(f"warning: {argv[0]} did not exit after its window was closed", file=sys.stderr)
        return figures
    finally:
        app.kill()


METRICS = (  # label, unit, reading, goal against the app mode
    ("CPU over the answer, tree", "ms", lambda s: s.tree.cpu_seconds * 1000, 0.80),
    ("CPU over the answer, UI", "ms", lambda s: s.ui.cpu_seconds * 1000, None),
    ("CPU per frame, UI", "ms", lambda s: s.ui.cpu_seconds * 1000 / max(s.frames, 1), None),
    ("wake-ups, tree", "", lambda s: s.tree.context_switches, None),
    ("wake-ups, UI", "", lambda s: s.ui.context_switches, None),
    ("frames shown", "", lambda s: s.frames, None),
    ("stream seconds", "s", lambda s: s.seconds, None),
)
REFERENCES = ("reference", "ref, app's renderers", "app mode")
FRAME_GOAL = 0.95  # frames shown: at least this share of the app mode's


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=30, help="length of the streamed answer")
    parser.add_argument("--product", default=os.environ.get(
        "VELTRANO_BIN", str(SOURCE_DIR / "build/ci/veltrano-ai")))
    parser.add_argument("--reference", default=os.environ.get(
        "VELTRANO_REFERENCE_BIN", str(SOURCE_DIR / "build/ci/webkit-reference")))
    parser.add_argument("--app-mode", metavar="BROWSER", default="/usr/bin/chromium",
                        help="the browser whose app mode is the second reference ('' for none)")
    args = parser.parse_args()
    if os.geteuid() != 0 or os.path.exists("/.flatpak-info"):
        parser.error("run as root, on a machine without /.flatpak-info")
    # Each program: session, the application's look -> (argv, variables added).
    # The references copy what the application's launch showed: the browser
    # gets its window's size at the same place (its own default is another
    # size), the bare program a second time with the application's renderers
    # (its own defaults composite pages through GL, which on a machine
    # without a GPU runs in software and draws a fraction of the frames).
    programs = {
        "product": lambda session, look: ([os.path.abspath(args.product)], {}),
        "reference": lambda session, look: ([os.path.abspath(args.reference), APP_URL], {}),
        "ref, app's renderers": lambda session, look: (
            [os.path.abspath(args.reference), APP_URL], same_renderers(look.rendering)),
    }
    if args.app_mode:
        programs["app mode"] = lambda session, look: (harness.app_mode_argv(
            args.app_mode, session.folder / "app-mode-profile", APP_URL,
            (look.width, look.height)), {})
    for path in (args.product, args.reference, *([args.app_mode] if args.app_mode else [])):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")

    results = {name: [] for name in programs}
    look = Look()
    with standalone_world() as new_session:
        for round_number in range(1, args.rounds + 1):
            # The first round starts with the application: the others copy its look.
            order = list(programs) if round_number % 2 else list(reversed(programs))
            for name in order:
                session = new_session()
                load_average = os.getloadavg()[0]
                argv, env = programs[name](session, look)
                s = measure(session, argv, args.seconds, env, look if name == "product" else None)
                results[name].append(s)
                print(f"round {round_number} load avg {load_average:5.2f} {name:20} "
                      f"{s.seconds:5.1f} s  tree {s.tree.cpu_seconds * 1000:6.0f} ms/"
                      f"{s.tree.context_switches:6d} cs  UI {s.ui.cpu_seconds * 1000:6.0f} ms/"
                      f"{s.ui.context_switches:6d} cs  frames {s.frames:5d}  tokens {s.tokens}",
                      flush=True)
    print(f"\nwindow {look.width}x{look.height}; the application's renderers: "
          f"{' '.join(f'{k}={v}' for k, v in sorted(look.rendering.items())) or 'toolkit defaults'}")

    references = [name for name in REFERENCES if name in results]
    print(f"{args.rounds} rounds, {args.seconds:g} s answer: median [min-max]; "
          f"ratio = product / reference")
    for label, unit, read, goal in METRICS:
        number = lambda x: f"{x:.0f}" if abs(x) >= 100 else f"{x:.3g}"  # noqa: E731
        cell = lambda v: f"{number(statistics.median(v))} [{number(min(v))}-{number(max(v))}]"  # noqa: E731
        a = [read(s) for s in results["product"]]
        print(f"{label}{f' ({unit})' if unit else ''}\n  {'product':20} {cell(a):>26}")
        for name in references:
            b = [read(s) for s in results[name]]
            goal_text = ""
            if name == "app mode" and label == "frames shown":
                goal_text = f"goal >={FRAME_GOAL:.2f}"
            elif name == "app mode" and goal is not None:
                goal_text = f"goal <={goal:.2f}"
            median_b = statistics.median(b)
            shown = f"{statistics.median(a) / median_b:.2f}" if median_b else "-"
            print(f"  {name:20} {cell(b):>26}  ratio {shown:>5} {goal_text}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
