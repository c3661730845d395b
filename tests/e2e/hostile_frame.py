"""A hostile frame of the hosted page against the bridge's URL scheme: a
sandboxed (allow-scripts) data: frame that keeps requests on
ipc://localhost/ in flight, with a large body, a large path or a large
arguments header, or simply many at once without the key. Shared by the
end-to-end test (tests/e2e/test_hostile_frame.py) and the benchmark that
prints the figures (bench/bridge/test_hostile_frame_figures.py).

While the frame runs, the UI process is sampled four times a second: its
resident memory (VmRSS), its CPU time, and how long its main loop takes to
answer a D-Bus call that GTK dispatches on it (org.gtk.Actions.List on the
application's own name)."""

import dataclasses
import json
import statistics
import time

import dbus

from rig.hosts import APP_HOST
from rig.processes import rss_kib

IDENTIFIER = "ai.veltrano.app"
OBJECT_PATH = "/ai/veltrano/app"
PAGE = ("<!doctype html><meta charset='utf-8'><title>hosted app</title>"
        "<script src='/__rig/probe.js'></script><body>hosted app</body>")

# name -> (requests kept in flight, body MiB, path MiB, header MiB)
ROWS = {
    "1 x 256 MiB body": (1, 256, 0, 0),
    "3 x 256 MiB body": (3, 256, 0, 0),
    "3 x 32 MiB path": (3, 0, 32, 0),
    "3 x 32 MiB header": (3, 0, 0, 32),
    "200 keyless in flight": (200, 0, 0, 0),
}

# Runs inside the frame: `lanes` loops, each awaiting its request before
# sending the next, until `seconds` have passed; what each request ended
# with is counted and posted to the parent four times a second.
FRAME = r"""
const [lanes, bodyMiB, pathMiB, headerMiB, seconds] = CONFIG;
const body = bodyMiB ? "x".repeat(bodyMiB << 20) : undefined;
const path = pathMiB ? "p".repeat(pathMiB << 20) : "plugin%3Aapp%7Cversion";
const headers = headerMiB ? {"Veltrano-Bridge-Arguments": "a".repeat(headerMiB << 20)} : {};
const mode = headerMiB ? "cors" : "no-cors";
const seen = {};
let sent = 0, settled = 0;
const note = (what) => { seen[what] = (seen[what] || 0) + 1; settled++; };
const report = () => parent.postMessage({sent, settled, seen, done: false}, "*");
const timer = setInterval(report, 250);
const stopAt = Date.now() + seconds * 1000;
const lane = async () => {
  while (Date.now() < stopAt) {
    sent++;
    try {
      const r = await fetch("ipc://localhost/" + path, {method: "POST", mode, body, headers});
      note("answered " + r.type + " " + r.status);
    } catch (e) {
      note(e.name + ": " + e.message);
    }
  }
};
Promise.all(Array.from({length: lanes}, lane)).then(() => {
  clearInterval(timer);
  parent.postMessage({sent, settled, seen, done: true}, "*");
});
"""

START = """((code) => {
  window.__frame = null;
  addEventListener("message", (e) => { window.__frame = e.data; });
  const frame = document.createElement("iframe");
  frame.sandbox = "allow-scripts";
  frame.src = "data:text/html," + encodeURIComponent("<script>" + code + "</scr" + "ipt>");
  document.body.append(frame);
  return true;
})(%s)"""


@dataclasses.dataclass
class Figures:
    rest_kib: int  # median VmRSS before the frame
    median_kib: int  # median VmRSS while it ran
    peak_kib: int
    slowest_answer_s: float  # the main loop's slowest answer while it ran
    median_answer_s: float
    cpu_per_second: float  # UI CPU seconds per second while it ran
    frame: dict  # what the frame counted: sent, settled, what each ended with

    def line(self, name: str) -> str:
        mib = 1024
        return (f"{name:24s} UI VmRSS rest {self.rest_kib / mib:6.0f} MiB, median "
                f"{(self.median_kib - self.rest_kib) / mib:+6.0f} MiB, peak "
                f"{self.peak_kib / mib:6.0f} MiB; main loop answers median "
                f"{self.median_answer_s * 1000:5.0f} ms, slowest "
                f"{self.slowest_answer_s * 1000:6.0f} ms; UI CPU "
                f"{self.cpu_per_second:4.2f} s/s; frame sent {self.frame.get('sent')}, "
                f"settled {self.frame.get('settled')}: {json.dumps(self.frame.get('seen'))}")


def _cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / 100


def _main_loop_answer(bus) -> float:
    """Seconds the UI process's main loop takes to answer one D-Bus call."""
    started = time.monotonic()
    bus.call_blocking(IDENTIFIER, OBJECT_PATH, "org.gtk.Actions", "List", "", [], timeout=60)
    return time.monotonic() - started


def _sample(app, bus, seconds: float):
    rss, answers = [], []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        tick = time.monotonic()
        answers.append(_main_loop_answer(bus))
        rss.append(rss_kib(app.pid))
        time.sleep(max(0.0, 0.25 - (time.monotonic() - tick)))
    return rss, answers


def run(rig, name: str, seconds: float, rest_seconds: float = 3) -> Figures:
    """Launch the application on the hosted page, sample it at rest, then
    with the frame of row `name` running for `seconds`."""
    lanes, body, path, header = ROWS[name]
    rig.world.route(APP_HOST, "/", body=PAGE)
    app = rig.launch_product()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    bus = dbus.bus.BusConnection(rig.bus.address)
    try:
        time.sleep(2)  # past the first moments after load
        rest, _ = _sample(app, bus, rest_seconds)
        code = FRAME.replace("CONFIG", json.dumps([lanes, body, path, header, seconds]))
        cpu_before, started = _cpu_seconds(app.pid), time.monotonic()
        assert rig.world.eval(START % json.dumps(code), host=APP_HOST) is True
        during, answers = _sample(app, bus, seconds)
        cpu = (_cpu_seconds(app.pid) - cpu_before) / (time.monotonic() - started)
        # The frame's last lanes end once their requests have settled.
        frame = {}
        for _ in range(120):
            frame = rig.world.eval("window.__frame", host=APP_HOST) or {}
            if frame.get("done"):
                break
            time.sleep(0.5)
        return Figures(int(statistics.median(rest)), int(statistics.median(during)),
                       max(during), max(answers), statistics.median(answers), cpu, frame)
    finally:
        bus.close()
