"""The hostile frame's cost to the UI process, as figures: a sandboxed
data: frame of the hosted page keeps requests on ipc://localhost/ in flight
(1 or 3 with a 256 MiB body, 3 with a 32 MiB path, 3 with a 32 MiB
arguments header: 20 s each; 200 without the key: 12 s). Per row: the UI
process's resident memory at rest and its median and peak while the frame
runs, how long its main loop takes to answer a D-Bus call (sampled four
times a second), its CPU seconds per second, and what the frame's requests
ended with. Prints figures; asserts nothing about them. Run:
  VELTRANO_BIN=build/<you>/veltrano-ai /usr/bin/python3 -m pytest -s -p no:cacheprovider \\
      bench/bridge/test_hostile_frame_figures.py"""

import pytest

import hostile_frame

SECONDS = {"200 keyless in flight": 12}


@pytest.mark.parametrize("name", hostile_frame.ROWS.keys())
def test_figures_of_a_hostile_frame(rig, product, name):
    figures = hostile_frame.run(rig, name, seconds=SECONDS.get(name, 20))
    print("\n" + figures.line(name))
