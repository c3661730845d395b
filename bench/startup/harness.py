"""One measured launch: launch -> `load` beacon, launch -> first paint (two
animation frames after load), PSS and RSS of the whole process tree at load,
and CPU time and context switches in the first seconds after load (the work
a page's start leaves behind) and during an idle window later on, for the
whole tree and for the UI process alone. Engine-agnostic: it only needs a
program that opens the rig's hosted address in a window."""

import contextlib
import dataclasses
import os
import sys
import time
from typing import Iterator, Sequence

import page

_E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/e2e")
if _E2E not in sys.path:
    sys.path.insert(0, _E2E)

from rig import processes  # noqa: E402
from rig.hosts import APP_HOST  # noqa: E402

@dataclasses.dataclass
class Usage:
    cpu_seconds: float
    context_switches: int
    by_thread: dict = dataclasses.field(default_factory=dict)  # thread id -> switches
    cpu_by_thread: dict = dataclasses.field(default_factory=dict)  # thread id -> CPU nanoseconds


@dataclasses.dataclass
class Launch:
    load_seconds: float
    paint_seconds: float
    pss_mib: float
    rss_mib: float
    processes: dict  # program name -> PSS MiB at load
    idle_tree: Usage | None = None
    idle_ui: Usage | None = None
    after_load_tree: Usage | None = None  # from the load beacon on
    after_load_ui: Usage | None = None
    helpers_died: list = dataclasses.field(default_factory=list)
    window_size: tuple[int, int] = (0, 0)  # width, height of the window at load
    moments: dict = dataclasses.field(default_factory=dict)  # phases.MILESTONES -> s from launch


def _rollup(pid: int) -> dict:
    values = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                parts = line.split()
                if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                    values[parts[0][:-1]] = int(parts[1])
    except OSError:
        pass
    return values


def _label(pid: int) -> str:
    """The program's name, and a browser helper's --type: such helpers
    rewrite their command line as one string, which names no program."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            words = cmdline.read().replace(b"\0", b" ").decode(errors="replace").split()
    except OSError:
        return "?"
    if not words:
        return "?"
    kind = next((w.split("=", 1)[1] for w in words if w.startswith("--type=")), None)
    name = os.path.basename(words[0])
    return f"{name} {kind}" if kind else name


def _switches(status: str) -> int:
    return sum(int(line.split()[1]) for line in status.splitlines()
               if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))


def _thread_cpu_ns(pid: int, task: str) -> int:
    """Nanoseconds the thread has run: the first field of its schedstat. The
    clock ticks of /proc/PID/stat are 10 ms each, and a quiet window of a
    few seconds holds only a handful of them."""
    with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
        return int(schedstat.read().split()[0])


def usage(pid: int) -> Usage | None:
    """CPU time and context switches (voluntary and not) so far, thread by
    thread: /proc/PID/status counts the main thread's switches only."""
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return None
    by_thread, cpu_by_thread = {}, {}
    for task in tasks:
        try:
            cpu = _thread_cpu_ns(pid, task)
            with open(f"/proc/{pid}/task/{task}/status") as status_file:
                switches = _switches(status_file.read())
        except (OSError, ValueError, IndexError):
            continue  # the thread ended meanwhile
        by_thread[int(task)], cpu_by_thread[int(task)] = switches, cpu
    return Usage(sum(cpu_by_thread.values()) / 1e9, sum(by_thread.values()), by_thread,
                 cpu_by_thread)


def tree(app) -> list[int]:
    """The program and every helper it started, re-parented ones included."""
    pids = {app.pid, *processes.descendants(app.pid)}
    pids.update(pid for pid, _ in app.webkit_processes())
    return sorted(pids)


def tree_usage(pids: Sequence[int]) -> dict[int, Usage]:
    """A snapshot of usage() for each of pids still running."""
    return {pid: u for pid in pids if (u := usage(pid)) is not None}


def difference(before: dict[int, Usage], after: dict[int, Usage], pids) -> Usage:
    """What pids used between two snapshots of tree_usage(), thread by
    thread: a thread born in the window counts all it used; one that ended
    in it counts nothing after the first snapshot (its figures go with it)
    and must not make the sum go down."""
    cpu_ns, switches = 0, 0
    for pid in pids:
        if pid not in after:
            continue
        start = before.get(pid, Usage(0.0, 0))  # born during the window: all of it counts
        cpu_ns += sum(ns - start.cpu_by_thread.get(tid, 0)
                      for tid, ns in after[pid].cpu_by_thread.items())
        switches += sum(count - start.by_thread.get(tid, 0)
                        for tid, count in after[pid].by_thread.items())
    return Usage(cpu_ns / 1e9, switches)


def _is_top(beacon) -> bool:
    return beacon.get("top") is True


@contextlib.contextmanager
def launched(session, argv: Sequence[str], timeout: float = 90, tracer=None) -> Iterator[tuple]:
    """Serve the page, launch argv in `session` (the rig's Session) and give
    (app, its top document's load beacon). The window is closed when the
    block ends normally; the launch is ended in any case. A phases.Tracer
    is armed just before the launch."""
    page.serve(session.world, APP_HOST)
    if tracer is not None:
        tracer.arm()
    app = session.launch(argv)
    try:
        load = session.world.wait_for_beacon(_is_top, event="load", host=APP_HOST,
                                             timeout=timeout, after=app.started,
                                             guard=app.ensure_running)
        yield app, load
        app.close()
        try:
            app.wait_exit(30)
        except Exception:  # the figures stand; the launch is ended below
            print(f"warning: {argv[0]} did not exit after its window was closed", file=sys.stderr)
    finally:
        app.kill()


def start_moments(session, app, tracer, load, paint) -> dict:
    """The launch's phases.MILESTONES that happened, in seconds from launch:
    the tracer's, the rig's first sight of the hosted address, the beacons."""
    moments = tracer.events(app.pid, app.argv[0]) if tracer is not None else {}
    connects = [when for host, _, method, when in list(session.proxy.log)
                if host == APP_HOST and method == "CONNECT" and when > app.started]
    if connects:
        moments["proxy CONNECT"] = min(connects)
    gets = [r.time for r in session.world.requests_to(APP_HOST, "/") if r.time > app.started]
    if gets:
        moments["GET /"] = min(gets)
    moments["load"], moments["paint"] = load.time, paint.time
    return {name: when - app.started for name, when in moments.items()}


def measure(session, argv: Sequence[str], idle_delay: float = 10, idle_window: float = 10,
            timeout: float = 90, after_load_window: float = 0, tracer=None) -> Launch:
    """One launch of argv with its figures. idle_window 0 skips the idle
    figures, after_load_window 0 (the default) those after load. A window
    after load that outlasts idle_delay pushes the idle window back. With a
    phases.Tracer the launch's start-up moments come too."""
    with launched(session, argv, timeout, tracer) as (app, load):
        pids = tree(app)
        at_load = tree_usage(pids) if after_load_window > 0 else None
        by_name: dict[str, float] = {}
        rss = 0.0
        for pid in pids:
            rollup = _rollup(pid)
            name = _label(pid)
            by_name[name] = by_name.get(name, 0.0) + rollup.get("Pss", 0) / 1024
            rss += rollup.get("Rss", 0) / 1024
        paint = session.world.wait_for_beacon(_is_top, event="paint", host=APP_HOST,
                                              timeout=timeout, after=app.started,
                                              guard=app.ensure_running)
        figures = Launch(load.time - app.started, paint.time - app.started,
                         sum(by_name.values()), rss, by_name)
        figures.moments = start_moments(session, app, tracer, load, paint)
        geometry = app.geometry()
        figures.window_size = (geometry["width"], geometry["height"])
        helpers = {pid for pid, _ in app.webkit_processes()}
        if at_load is not None:
            time.sleep(max(0.0, load.time + after_load_window - time.monotonic()))
            pids = tree(app)
            after = tree_usage(pids)
            figures.after_load_tree = difference(at_load, after, pids)
            figures.after_load_ui = difference(at_load, after, [app.pid])
        if idle_window > 0:
            time.sleep(max(0.0, load.time + idle_delay - time.monotonic()))
            pids = tree(app)
            before = tree_usage(pids)
            time.sleep(idle_window)
            pids = tree(app)
            after = tree_usage(pids)
            figures.idle_tree = difference(before, after, pids)
            figures.idle_ui = difference(before, after, [app.pid])
        app.ensure_running()
        alive = {pid for pid, _ in app.webkit_processes()}
        figures.helpers_died = sorted(helpers - alive)
    return figures


def app_mode_argv(browser: str, profile_dir, url: str,
                  window_size: tuple[int, int] | None = None) -> list[str]:
    """A browser's app mode on `url`: a window with the page and nothing
    else, a profile of its own. The rig's test CA is not in the browser's
    own trust store, hence the certificate switch (benchmarks only); the
    background switches keep it from reaching for hosts this machine cannot
    reach, which a user's connected browser would not spend on either.
    As root the browser runs only without its sandbox. Without window_size
    (width, height) the browser picks its own, which is not the size of the
    program it is compared with; with it, the window also opens where that
    program's does, at the display's corner.
    """
    window = [f"--window-size={window_size[0]},{window_size[1]}",
              "--window-position=0,0"] if window_size else []
    return [browser, *window, f"--app={url}", f"--user-data-dir={profile_dir}", "--no-first-run",
            "--no-default-browser-check", "--password-store=basic", "--no-sandbox",
            "--ignore-certificate-errors", "--disable-background-networking",
            "--disable-component-update", "--disable-sync"]

