"""A sandboxed data: frame of the hosted page that keeps requests on the
bridge's URL scheme in flight (a large body, path or arguments header, or
200 at once without the key) costs the UI process nothing: on this
platform the scheme does not exist, so the web view answers every such
request itself, with a network error, and nothing of it reaches the UI
process. Memory is asserted with a margin; the main loop's answers and the
UI's CPU are printed (bench/bridge/test_hostile_frame_figures.py prints the
full figures)."""

import pytest

import hostile_frame
from bridge_helpers import invoke_js, settle
from rig.hosts import APP_HOST


@pytest.mark.long
@pytest.mark.parametrize("name", hostile_frame.ROWS.keys())
def test_a_hostile_frame_on_the_bridge_scheme_costs_the_ui_nothing(rig, product, name):
    figures = hostile_frame.run(rig, name, seconds=8)
    print("\n" + figures.line(name))
    # The UI process held nothing for them. When the scheme reached it, the
    # same rows cost it a median of 122-512 MiB more than at rest, peaks
    # 480-970 MiB more; now the plain build stays within 1 MiB. The margin
    # leaves room for the sanitized build, whose UI process grows by 28-42
    # MiB in every row, those without any large input too (its allocator
    # keeps freed memory in quarantine).
    assert figures.median_kib - figures.rest_kib < 64 * 1024
    assert figures.peak_kib - figures.rest_kib < 96 * 1024
    frame = figures.frame
    # The frame ran, and every request it made failed in the web view: a
    # network error, the same for all.
    assert frame.get("done") is True and frame["sent"] >= hostile_frame.ROWS[name][0]
    assert frame["settled"] == frame["sent"]
    assert list(frame["seen"]) == ["TypeError: Load failed"], frame["seen"]
    assert rig.apps[-1].running()
    assert rig.world.eval(settle(invoke_js("plugin:app|version")), host=APP_HOST) == {
        "state": "resolved", "value": "1.0.1"}
