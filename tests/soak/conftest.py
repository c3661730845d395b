"""The soak runs on the end-to-end rig: its fixtures (display, web world,
proxy, per-test session) are loaded from tests/e2e/conftest.py under a name
of their own, so that this file and that one do not shadow each other."""

import importlib.util
import pathlib
import sys

E2E = pathlib.Path(__file__).resolve().parents[1] / "e2e"
sys.path.insert(0, str(E2E))

_spec = importlib.util.spec_from_file_location("e2e_rig_conftest", E2E / "conftest.py")
_rig = importlib.util.module_from_spec(_spec)
sys.modules["e2e_rig_conftest"] = _rig
_spec.loader.exec_module(_rig)
globals().update({name: value for name, value in vars(_rig).items()
                  if not name.startswith("__")})
