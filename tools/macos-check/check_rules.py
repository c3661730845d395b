#!/usr/bin/env python3
"""Rules of the macOS backend that the compiler cannot see, checked on its
source text (comments and literals blanked first):

centre-order  +[NSUserNotificationCenter defaultUserNotificationCenter] is
              sent only in a function that has applied the notification
              identity before it (apply_notification_identity), and the
              centre's delegate is set there after it. A centre taken before
              the identity is nil in a process without a bundle identifier,
              or keeps the identity it was made with.
run-loop-mode A timer or a delayed perform is scheduled in the common modes.
              scheduledTimerWithTimeInterval:… and performSelector:…
              afterDelay: without inModes: schedule in the default mode only,
              as does a forMode:/inModes: that names the default mode and
              not the common ones: such a timer stops while a modal panel, a
              menu or a live resize runs the loop.

Usage: check_rules.py FILE...   (exit status 1 when a rule is broken)
"""
import re
import sys
from pathlib import Path


def blank(source: str) -> str:
    """The text with comments and string and character literals replaced by
    blanks, line breaks kept, so that offsets and lines stay where they are."""
    out = list(source)
    i, n = 0, len(source)

    def clear(start, end):
        for k in range(start, end):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = source[i]
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
            clear(i, end)
            i = end
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            clear(i, end)
            i = end
        elif c in "\"'":
            k = i + 1
            while k < n and source[k] != c:
                k += 2 if source[k] == "\\" else 1
            clear(i + 1, min(k, n))  # the quotes stay: "" still reads as a literal
            i = k + 1
        else:
            i += 1
    return "".join(out)


def blocks(text: str):
    """(open, close) offsets of every brace pair."""
    stack, pairs = [], []
    for i, c in enumerate(text):
        if c == "{":
            stack.append(i)
        elif c == "}" and stack:
            pairs.append((stack.pop(), i))
    return pairs


# What precedes the brace of a function, method, lambda or block body.
BODY_OPENER = re.compile(r"(\)|\bconst|\boverride|\bnoexcept|\bmutable|\bfinal|\]|^[-+][^;{]*)\s*$")
NOT_A_BODY = re.compile(r"\b(if|for|while|switch|catch|@autoreleasepool|@synchronized)\s*\([^{}]*\)\s*$"
                        r"|\b(do|else|try)\s*$")


def function_body(text: str, pairs, offset: int):
    """The innermost brace pair around `offset` that opens a function-like
    body (not a control statement's), or None."""
    around = sorted((p for p in pairs if p[0] < offset < p[1]), key=lambda p: p[0], reverse=True)
    for start, end in around:
        line_start = text.rfind("\n", 0, start) + 1
        before = text[max(0, start - 400):start]
        head = text[line_start:start]
        if NOT_A_BODY.search(before):
            continue
        if BODY_OPENER.search(before) or head.lstrip().startswith(("-", "+")):
            return start, end
    return None


def line_of(text: str, offset: int) -> int:
    return text.count("\n", 0, offset) + 1


def message_text(text: str, offset: int) -> str:
    """The text of the Objective-C message send around `offset`: from the
    nearest unmatched '[' before it to its matching ']'."""
    depth, start = 0, None
    for k in range(offset, -1, -1):
        if text[k] == "]":
            depth += 1
        elif text[k] == "[":
            if depth == 0:
                start = k
                break
            depth -= 1
    if start is None:
        return text[offset:offset + 200]
    depth = 0
    for k in range(start, len(text)):
        if text[k] == "[":
            depth += 1
        elif text[k] == "]":
            depth -= 1
            if depth == 0:
                return text[start:k + 1]
    return text[start:]


CENTRE_FETCH = re.compile(r"\bdefaultUserNotificationCenter\b")
IDENTITY = re.compile(r"\bapply_notification_identity\s*\(")
DELEGATE_SET = re.compile(r"\.delegate\s*=\s*(?!nil\b|nullptr\b)\w|\bsetDelegate:\s*(?!nil\b|nullptr\b)\w")


def centre_order(path: str, text: str, pairs) -> list[str]:
    problems = []
    for found in CENTRE_FETCH.finditer(text):
        where = f"{path}:{line_of(text, found.start())}"
        body = function_body(text, pairs, found.start())
        if body is None:
            problems.append(f"{where}: the notification centre is taken outside a function")
            continue
        before = text[body[0]:found.start()]
        after = text[found.end():body[1]]
        if not IDENTITY.search(before):
            problems.append(f"{where}: the notification centre is taken before the notification "
                            "identity is applied in the same function")
        if not DELEGATE_SET.search(after):
            problems.append(f"{where}: the notification centre's delegate is not set after it is "
                            "taken, in the same function")
    return problems


DEFAULT_ONLY = re.compile(r"\bscheduledTimerWithTimeInterval:")
DELAYED = re.compile(r"\bafterDelay:")
MODES = re.compile(r"\b(forMode|inModes):")
COMMON = re.compile(r"\b(NSRunLoopCommonModes|kCFRunLoopCommonModes)\b")


def run_loop_modes(path: str, text: str) -> list[str]:
    problems = []
    for found in DEFAULT_ONLY.finditer(text):
        problems.append(f"{path}:{line_of(text, found.start())}: scheduledTimerWithTimeInterval: "
                        "schedules in the default run-loop mode only; make the timer with "
                        "timerWithTimeInterval: and add it for NSRunLoopCommonModes")
    for found in DELAYED.finditer(text):
        message = message_text(text, found.start())
        if "inModes:" not in message:
            problems.append(f"{path}:{line_of(text, found.start())}: a perform afterDelay: without "
                            "inModes: runs in the default run-loop mode only; pass "
                            "inModes:@[NSRunLoopCommonModes]")
    for found in MODES.finditer(text):
        message = message_text(text, found.start())
        argument = message[message.find(found.group(0)) + len(found.group(0)):]
        if not COMMON.search(argument):
            problems.append(f"{path}:{line_of(text, found.start())}: {found.group(0)} names no "
                            "common run-loop modes (NSRunLoopCommonModes)")
    return problems


def main(argv: list[str]) -> int:
    if not argv:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    problems = []
    for path in argv:
        text = blank(Path(path).read_text(encoding="utf-8"))
        pairs = blocks(text)
        problems += centre_order(path, text, pairs)
        problems += run_loop_modes(path, text)
    for problem in problems:
        print("macOS rule check:", problem, file=sys.stderr)
    if problems:
        return 1
    print(f"macOS rule check: {len(argv)} files take the notification centre after the identity "
          "and schedule timers in the common run-loop modes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
