"""The measurement reuses the end-to-end rig (display, web world, proxy)."""
import pathlib
import sys

E2E = pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"
sys.path.insert(0, str(E2E))

from conftest import *  # noqa: F401,F403,E402  (the rig's fixtures)
