"""The end-to-end rig: a private X display, session bus, HTTPS world and
profile for every launch of the real application, and the means to drive it."""
