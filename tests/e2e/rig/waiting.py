"""Polling with a deadline: the rig's one way of waiting for something."""

import time
from typing import Callable, Optional, TypeVar

T = TypeVar("T")


def wait_until(probe: Callable[[], Optional[T]], timeout: float, what: str,
               context: Callable[[], object] = lambda: None, interval: float = 0.05) -> T:
    """Call probe until it returns something other than None/False; raise
    TimeoutError naming `what` (and what `context` shows) at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value is not None and value is not False:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout}s waiting for {what}; seen: {context()}")
        time.sleep(interval)
