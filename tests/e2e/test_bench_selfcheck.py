"""The start-up harness (bench/startup) measures a known program correctly:
the bare reference program gets the page, its beacons arrive in order, the
memory of its tree is plausible and the idle figures are taken. Fast enough
for every CI run; the full comparison is not run here."""

import os
import pathlib
import sys
import threading
import time

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_DIR / "bench/startup"))

import harness  # noqa: E402
import page  # noqa: E402
from rig.hosts import APP_HOST, APP_URL  # noqa: E402


def grown(before, after):
    """CPU seconds and context switches between two readings of this process,
    over the threads alive at both: a thread that ended meanwhile (one of a
    pytest-xdist worker's own) takes its counts with it."""
    threads = before.by_thread.keys() & after.by_thread.keys()
    cpu = sum(after.cpu_by_thread[t] - before.cpu_by_thread[t] for t in threads) / 1e9
    return cpu, sum(after.by_thread[t] - before.by_thread[t] for t in threads)


def test_cpu_and_context_switch_counters_follow_real_work():
    before = harness.usage(os.getpid())
    deadline = time.process_time() + 0.3
    while time.process_time() < deadline:
        pass
    for _ in range(20):
        time.sleep(0.001)  # each sleep is a voluntary switch
    after = harness.usage(os.getpid())
    cpu, switches = grown(before, after)
    assert 0.2 <= cpu < 5
    assert switches >= 20


def test_cpu_time_is_counted_in_nanoseconds_not_clock_ticks():
    # 25 ms of work is between two and three clock ticks: a tick counter reads
    # 20 or 30 ms, the scheduler's own count at least the 25 ms it ran.
    before = harness.usage(os.getpid())
    start = time.thread_time()
    while time.thread_time() - start < 0.025:
        pass
    after = harness.usage(os.getpid())
    # This thread's count: the process's other threads (a pytest-xdist
    # worker's) may run meanwhile.
    me = threading.get_native_id()
    assert 0.025 <= (after.cpu_by_thread[me] - before.cpu_by_thread[me]) / 1e9 < 0.029


def test_context_switches_of_every_thread_count():
    done, release = threading.Event(), threading.Event()

    def work():
        for _ in range(50):
            release.wait(0.001)  # each timed-out wait is a voluntary switch
        done.set()
        release.wait()  # alive while measured: an ended thread's counts are gone
    before = harness.usage(os.getpid())
    worker = threading.Thread(target=work)
    worker.start()
    done.wait(10)
    after = harness.usage(os.getpid())
    release.set()
    worker.join()
    # All in the other thread, which was not there at the first reading.
    assert after.by_thread[worker.native_id] >= 50


def test_page_is_realistic_size_and_beacons_load_then_paint():
    files = page.files()
    assert 40_000 <= sum(len(body.encode()) for _, body in files.values()) <= 60_000
    html = files["/"][1]
    assert "/static/app.css" in html and "/static/app.js" in html
    script = files["/static/app.js"][1]
    assert '"load"' in script and '"paint"' in script and "requestAnimationFrame" in script


def test_reference_program_is_measured(rig, reference):
    idle_window = 2
    figures = harness.measure(rig, [reference, APP_URL], idle_delay=1, idle_window=idle_window,
                              timeout=60, after_load_window=1)

    served = {r.path for r in rig.world.requests_to(APP_HOST)}
    assert set(page.PAGE_PATHS) <= served, served  # the harness's page, not the site's own
    assert 0 < figures.load_seconds <= figures.paint_seconds < 60
    names = set(figures.processes)
    assert {os.path.basename(reference), "WebKitWebProcess", "WebKitNetworkProcess"} <= names, names
    # A GTK + WebKit tree holds tens of MiB at least; gigabytes would be a summing fault.
    assert 30 < figures.pss_mib < 3000
    assert figures.pss_mib <= figures.rss_mib < 6000
    assert all(v > 0 for v in figures.processes.values()), figures.processes
    assert figures.idle_tree is not None and figures.idle_ui is not None
    # No tree can use more CPU than every core for the whole window.
    most = idle_window * (os.cpu_count() or 1) + 0.1
    assert 0 <= figures.idle_ui.cpu_seconds <= figures.idle_tree.cpu_seconds <= most
    assert 0 <= figures.idle_ui.context_switches <= figures.idle_tree.context_switches
    # The window after load: the page has just been drawn, so the tree worked.
    assert 0 <= figures.after_load_ui.cpu_seconds <= figures.after_load_tree.cpu_seconds <= most
    assert figures.after_load_tree.cpu_seconds > 0 and figures.after_load_tree.context_switches > 0
    assert figures.helpers_died == []
    print(f"\nreference: load {figures.load_seconds:.2f} s, paint {figures.paint_seconds:.2f} s, "
          f"PSS {figures.pss_mib:.0f} MiB, RSS {figures.rss_mib:.0f} MiB, idle tree "
          f"{figures.idle_tree.cpu_seconds * 1000:.0f} ms / {figures.idle_tree.context_switches} cs")


def test_a_thread_that_ends_in_the_window_does_not_make_switches_negative():
    busy, release = threading.Event(), threading.Event()

    def work():
        for _ in range(100):
            release.wait(0.001)
        busy.set()
        release.wait()
    worker = threading.Thread(target=work)
    worker.start()
    busy.wait(10)
    pid = os.getpid()
    before = {pid: harness.usage(pid)}
    release.set()
    worker.join()  # gone, with its 100 switches, before the window closes
    after = {pid: harness.usage(pid)}
    used = harness.difference(before, after, [pid])
    assert used.context_switches >= 0 and used.cpu_seconds >= 0
