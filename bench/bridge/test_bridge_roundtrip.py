"""Round trip of "plugin:app|version" from page script, for both transports.
Prints figures; asserts nothing about speed. Run:
  VELTRANO_BIN=build/<you>/veltrano-ai /usr/bin/python3 -m pytest -s -p no:cacheprovider bench/bridge

performance.now() is coarsened to 1 ms in the web view, so single calls
cannot be timed: the 10,000 sequential calls are timed in blocks of 10 and
the median and p99 are those of the per-call time within a block."""

import pytest

from bridge_helpers import NO_IPC_CSP
from rig.hosts import APP_HOST

MEASURE = r"""(async () => {
  const bridge = window.__VELTRANO_BRIDGE__;
  const call = () => bridge.invoke("plugin:app|version", {});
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


@pytest.mark.parametrize("transport", ["request", "message"])
def test_round_trip_of_app_version(rig, product, transport):
    headers = {"Content-Security-Policy": NO_IPC_CSP} if transport == "message" else {}
    rig.world.route(APP_HOST, "/", headers=headers,
                    body="<!doctype html><title>bench</title><script src='/__rig/probe.js'></script>")
    rig.launch_product()
    rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    figures = rig.world.eval(MEASURE, host=APP_HOST, timeout=600)
    print(f"\nbridge round trip, {transport} transport, plugin:app|version: "
          f"median {figures['median']:.3f} ms, p99 {figures['p99']:.3f} ms "
          f"(per call, 1,000 blocks of 10 sequential calls), mean {figures['mean']:.3f} ms, "
          f"{figures['perSecondSequential']:.0f} calls/s sequential, "
          f"{figures['perSecondInFlight']:.0f} calls/s with 100 in flight")
