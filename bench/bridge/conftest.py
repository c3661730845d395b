"""The measurement reuses the end-to-end rig (display, web world, proxy)."""
import importlib.util
import pathlib
import sys

E2E = pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"
sys.path.insert(0, str(E2E))

_spec = importlib.util.spec_from_file_location("e2e_rig_conftest", E2E / "conftest.py")
_rig = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_rig)
globals().update({name: value for name, value in vars(_rig).items()
                  if not name.startswith("_")})
