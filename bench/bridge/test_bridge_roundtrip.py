"""Round trip of "plugin:app|version" from page script, for a page without a
policy and one whose policy blocks ipc: (calls go as messages either way on
this platform).
Prints figures; asserts nothing about speed. Run:
  VELTRANO_BIN=build/<you>/veltrano-ai /usr/bin/python3 -m pytest -s -p no:cacheprovider bench/bridge

performance.now() is coarsened to 1 ms in the web view, so single calls
cannot be timed: the 10,000 sequential calls are timed in blocks of 10 and
the median and p99 are those of the per-call time within a block.

The floor is WebKit's own share of a request transport, which this
platform's bridge does not use (macOS's does): the same fetch, answered at
once by the bare program webkit-scheme-floor (bench/reference), whose scheme
handler does nothing but send a fixed answer."""

import os
import pathlib

import pytest

from bridge_helpers import NO_IPC_CSP
from rig.hosts import APP_HOST, APP_URL

BRIDGE_CALL = """() => window.__VELTRANO_BRIDGE__.invoke("plugin:app|version", {})"""
# What the bridge script sends over the request transport, without the bridge.
BARE_FETCH = """() => fetch("ipc://localhost/plugin%3Aapp%7Cversion", {method: "POST",
  headers: {"Veltrano-Bridge-Arguments": "%7B%7D", "Veltrano-Bridge-Key": "-"}})
  .then((response) => response.text()).then(JSON.parse)"""

MEASURE = r"""(async () => {
  const call = CALL;
  for (let i = 0; i < 300; i++) await call();  // warm up, and settle the transport
  const calls = 10000, block = 10, perCall = [];
  const start = performance.now();
  for (let b = 0; b < calls / block; b++) {
    const t = performance.now();
    for (let i = 0; i < block; i++) await call();
    perCall.push((performance.now() - t) / block);
  }
  const sequentialMs = performance.now() - start;
  perCall.sort((a, b) => a - b);

  const total = 10000, inFlight = 100;
  let sent = 0, done = 0;
  const t0 = performance.now();
  await new Promise((finished) => {
    const next = () => {
      if (sent === total) return;
      sent++;
      call().then(() => { done++; if (done === total) finished(); else next(); });
    };
    for (let i = 0; i < inFlight; i++) next();
  });
  const parallelMs = performance.now() - t0;
  return {
    median: perCall[Math.floor(perCall.length / 2)],
    p99: perCall[Math.floor(perCall.length * 0.99)],
    mean: sequentialMs / calls,
    perSecondSequential: calls / (sequentialMs / 1000),
    perSecondInFlight: total / (parallelMs / 1000),
  };
})()"""


def serve(rig, headers=None):
    rig.world.route(APP_HOST, "/", headers=headers or {},
                    body="<!doctype html><title>bench</title><script src='/__rig/probe.js'></script>")


def measure(rig, call) -> dict:
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    return rig.world.eval(MEASURE.replace("CALL", call), host=APP_HOST, timeout=600)


def report(what: str, figures: dict):
    print(f"\n{what}: "
          f"median {figures['median']:.3f} ms, p99 {figures['p99']:.3f} ms "
          f"(per call, 1,000 blocks of 10 sequential calls), mean {figures['mean']:.3f} ms, "
          f"{figures['perSecondSequential']:.0f} calls/s sequential, "
          f"{figures['perSecondInFlight']:.0f} calls/s with 100 in flight")


@pytest.mark.parametrize("policy", ["no policy", "policy blocks ipc"])
def test_round_trip_of_app_version(rig, product, policy):
    headers = {"Content-Security-Policy": NO_IPC_CSP} if policy == "policy blocks ipc" else {}
    serve(rig, headers)
    rig.launch_product()
    figures = measure(rig, BRIDGE_CALL)
    report(f"bridge round trip, {policy}, plugin:app|version", figures)


def test_floor_of_the_request_transport(rig):
    floor = os.environ.get("VELTRANO_SCHEME_FLOOR_BIN") or str(
        pathlib.Path(os.environ.get("VELTRANO_BIN", "build/ci/veltrano-ai")).parent
        / "webkit-scheme-floor")
    if not os.access(floor, os.X_OK):
        pytest.skip(f"webkit-scheme-floor is not built: {floor}")
    serve(rig)
    rig.launch([os.path.abspath(floor), APP_URL])
    report("floor: the same fetch answered at once by a bare WebKit program",
           measure(rig, BARE_FETCH))
