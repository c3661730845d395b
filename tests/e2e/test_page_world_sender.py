"""The bridge's page-world sender (bridge_page_sender.js), which macOS 10.13
to 10.15 use because their web view has no script worlds of its own and no
message handler with reply. No Mac runs here, so the page scripts run in
this machine's real WebKit under the same conditions (rig/page_world_page.py);
what the macOS handler does with a message is played there, by the framing
whose reading the unit tests check (tests/bridge/page_world_message_test.cpp)."""

import json
import os
import re
import subprocess
import sys

import pytest

from rig.display import Xvfb

HARNESS = os.path.join(os.path.dirname(__file__), "rig", "page_world_page.py")
ORIGIN = "https://app.veltrano.ai"
UNDELIVERED = "the command bridge could not deliver the call"


@pytest.fixture(scope="module")
def display():
    server = Xvfb()
    yield server.display
    server.stop()


def scenario(display, name):
    env = dict(os.environ, DISPLAY=display, GTK_A11Y="none")
    env.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run([sys.executable, HARNESS, name], env=env, capture_output=True,
                            text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout.strip().splitlines()[-1])


def split(text):
    reference, head, args = text.split("\n", 2)
    return reference, json.loads(head), json.loads(args)


def test_a_call_goes_as_a_message_with_the_key_and_its_answer_comes_back(display):
    found = scenario(display, "call")
    assert found["one"] == {"cmd": "plugin:notification|notify",
                            "args": {"options": {"title": "hi"}}}
    reference, head, args = split(found["posted"])
    # The document's token, a colon and the call's number.
    assert re.fullmatch(r"[0-9a-f]{16}:[0-9]+", reference)
    assert head == {"cmd": "plugin:notification|notify", "origin": ORIGIN,
                    "key": "k3y.Of-Twenty+Chars!"}
    assert args == {"options": {"title": "hi"}}
    # Calls at once are told apart by their numbers, under one token.
    assert [answer["args"]["n"] for answer in found["several"]] == [1, 2, 3]
    references = [split(text)[0] for text in found["several_posted"]]
    assert len(set(references)) == 3
    assert {r.split(":")[0] for r in references} == {reference.split(":")[0]}


def test_an_unreadable_call_is_refused_and_another_document_s_answer_is_dropped(display):
    found = scenario(display, "refusals")
    assert found["unreadable"] == ["error", UNDELIVERED]
    assert found["elsewhere_settled"] is False
    assert found["replace_reply"] == "kept"


def test_what_the_page_plants_never_sees_the_key(display):
    found = scenario(display, "planted")
    assert found["value"] == {"cmd": "plugin:x|y", "args": {"a": 1}}
    assert not any(found["key"] in entry for entry in found["seen"]), found["seen"]
    assert found["key"] in found["posted"]


def test_a_sub_frame_has_no_sender(display):
    assert scenario(display, "subframe") == ["undefined", "undefined"]
