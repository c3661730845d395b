"""The include-layer check on small trees: each case is one including file
and one include, judged against a tree holding a header in every folder."""

import pathlib
import subprocess
import sys

import pytest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-include-layers.py"
HEADERS = ["support/expected.hpp", "url/url.hpp", "config/app.hpp", "bridge/call.hpp",
           "shell/app.hpp", "shell/builtin/service.hpp", "shell/gtk/backend.hpp",
           "shell/cocoa/backend.hpp", "services/opener.hpp", "app/startup.hpp"]

CASES = [
    # including file,          include spelt,                fails
    ("bridge/call.cpp",        "url/url.hpp",                False),
    ("bridge/call.cpp",        "bridge/call.hpp",            False),
    ("shell/app.cpp",          "shell/builtin/service.hpp",  False),
    ("shell/gtk/window.cpp",   "shell/app.hpp",              False),
    ("app/main.cpp",           "shell/gtk/backend.hpp",      False),
    ("config/app.cpp",         "config/build_settings.hpp",  False),  # generated, not in the tree
    ("config/app.cpp",         "vector",                     False),
    ("url/url.cpp",            "config/app.hpp",             True),
    ("shell/app.cpp",          "services/opener.hpp",        True),
    ("shell/app.cpp",          "shell/gtk/backend.hpp",      True),
    ("shell/app.cpp",          "gtk/backend.hpp",            True),   # beside the file, not via src/
    ("services/opener.cpp",    "shell/cocoa/backend.hpp",    True),
    ("shell/gtk/window.cpp",   "shell/cocoa/backend.hpp",    True),
    ("shell/gtk/window.cpp",   "services/opener.hpp",        True),
    ("app/startup.cpp",        "shell/gtk/backend.hpp",      True),
    ("bridge/call.cpp",        "nowhere/thing.hpp",          True),
    ("tools/thing.cpp",        "url/url.hpp",                True),   # a folder with no layer
]


@pytest.mark.parametrize("including,spelt,fails", CASES)
def test_include_is_judged_by_layer(tmp_path, including, spelt, fails):
    for header in HEADERS:
        (tmp_path / header).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / header).write_text("#pragma once\n")
    source = tmp_path / including
    source.parent.mkdir(parents=True, exist_ok=True)
    quoted = f"<{spelt}>" if spelt == "vector" else f'"{spelt}"'
    source.write_text(f"#include <string>\n#include {quoted}\n")
    result = subprocess.run([sys.executable, str(CHECK), str(tmp_path)],
                            capture_output=True, text=True)
    assert (result.returncode != 0) == fails, result.stderr
    if fails:
        assert f"src/{including}" in result.stderr
