"""tools/macos-check/check_rules.py: the notification centre taken after the
identity, with its delegate set then, and timers and delayed performs in the
common run-loop modes. Each fault is a small source that the rule must
report; the backend's own sources must pass."""

import importlib.util
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOL = ROOT / "tools" / "macos-check" / "check_rules.py"
spec = importlib.util.spec_from_file_location("check_rules", TOOL)
check_rules = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_rules)

GOOD_SHOW = """
void show() {
  apply_notification_identity(identifier);
  if (center == nil) {
    center = [NSUserNotificationCenter defaultUserNotificationCenter];
    center.delegate = delegate;
  }
}
"""

FAULTS = [
    # (what, source, the report's words)
    ("taken in the constructor", """
Center::Center() : state_(make()) {
  state_->center = [NSUserNotificationCenter defaultUserNotificationCenter];
  state_->center.delegate = state_->delegate;
}
""", "before the notification identity"),
    ("taken before the identity", """
void show() {
  center = [NSUserNotificationCenter defaultUserNotificationCenter];
  apply_notification_identity(identifier);
  center.delegate = delegate;
}
""", "before the notification identity"),
    ("the identity only in a comment", """
void show() {
  // apply_notification_identity(identifier);
  center = [NSUserNotificationCenter defaultUserNotificationCenter];
  center.delegate = delegate;
}
""", "before the notification identity"),
    ("no delegate", GOOD_SHOW.replace("    center.delegate = delegate;\n", ""),
     "delegate is not set"),
    ("a nil delegate only", GOOD_SHOW.replace("= delegate;", "= nil;"), "delegate is not set"),
    ("a scheduled timer", """
void start() {
  timer = [NSTimer scheduledTimerWithTimeInterval:0.5 repeats:YES block:^(NSTimer* t) {}];
}
""", "scheduledTimerWithTimeInterval:"),
    ("a delayed perform", """
void later() { [self performSelector:@selector(check) withObject:nil afterDelay:0.5]; }
""", "afterDelay: without inModes:"),
    ("a timer added for the default mode", """
void start() { [[NSRunLoop mainRunLoop] addTimer:timer forMode:NSDefaultRunLoopMode]; }
""", "forMode: names no common"),
    ("a delayed perform in the default mode", """
void later() {
  [self performSelector:@selector(check) withObject:nil afterDelay:0.5
                inModes:@[ NSDefaultRunLoopMode ]];
}
""", "inModes: names no common"),
]

GOOD = [
    GOOD_SHOW,
    "void start() { [[NSRunLoop mainRunLoop] addTimer:t forMode:NSRunLoopCommonModes]; }",
    """void later() {
  [self performSelector:@selector(check) withObject:nil afterDelay:0.5
                inModes:@[ NSRunLoopCommonModes ]];
}""",
    '// [NSTimer scheduledTimerWithTimeInterval:1 ...] is the default mode only\n',
    'const char* text = "scheduledTimerWithTimeInterval: afterDelay:";\n',
]


def problems(tmp_path, source):
    path = tmp_path / "file.mm"
    path.write_text(source)
    text = check_rules.blank(source)
    pairs = check_rules.blocks(text)
    return (check_rules.centre_order(str(path), text, pairs)
            + check_rules.run_loop_modes(str(path), text))


@pytest.mark.parametrize("what,source,words", FAULTS, ids=[f[0] for f in FAULTS])
def test_each_fault_is_reported(tmp_path, what, source, words):
    found = problems(tmp_path, source)
    assert any(words in problem for problem in found), found


@pytest.mark.parametrize("source", GOOD)
def test_sound_code_passes(tmp_path, source):
    assert problems(tmp_path, source) == []


def test_the_backend_passes():
    sources = sorted(str(p) for p in (ROOT / "src" / "shell" / "cocoa").glob("*.mm"))
    assert check_rules.main(sources) == 0
