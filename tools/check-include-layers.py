#!/usr/bin/env python3
"""Fails on an #include in src/ that points up a layer or into a backend.

Usage: tools/check-include-layers.py [SRC_DIR]   (default: the tree's src/)

The build already stops a library from reaching the headers of one it does
not link; this check keeps the links themselves pointing down, and catches
what the build cannot: an include spelt relative to the including file, which
the compiler resolves next to it whatever the include paths say.
"""

import os
import re
import sys

# Bottom first. A file may include headers of its own layer and of those
# below it. Each folder under src/ belongs to one layer; a folder not in the
# table fails the check until it is placed here.
LAYERS = [
    ("support", ["support"]),
    ("standards", ["url", "urlpattern", "glob", "semver"]),
    ("config", ["config"]),
    ("bridge", ["bridge"]),
    ("shell core", ["shell"]),
    ("services", ["services"]),
    ("app", ["app"]),
]
# A backend sits beside the layer named here: it may include what that layer
# may, and nothing outside the backend includes it...
BACKENDS = {
    "shell/gtk": "shell core",
    "shell/cocoa": "shell core",
}
# ...except the program's entry points, which put the app and a backend
# together and may include anything.
ENTRY_POINTS = {"app/main.cpp"}

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".c", ".mm", ".m", ".inc", ".in")
INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*(?:"([^"]+)"|<([^>]+)>)')

RANK = {name: rank for rank, (name, _) in enumerate(LAYERS)}
FOLDERS = {folder: (layer, None) for layer, folders in LAYERS for folder in folders}
FOLDERS.update({folder: (layer, folder) for folder, layer in BACKENDS.items()})


def place(path):
    """(layer, backend or None) of a path relative to src/, by its longest
    folder in the table; None when no folder holds it."""
    parts = path.split("/")
    for length in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:length])
        if folder in FOLDERS:
            return FOLDERS[folder]
    return None


def resolve(src, including, spelt, quoted):
    """The included file's path relative to src/, or None when it is not one
    of ours. A quoted include is looked for next to the including file
    first, as the compiler does."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(os.path.dirname(including), spelt))
    candidates.append(spelt)
    for candidate in candidates:
        relative = os.path.normpath(candidate)
        if not relative.startswith("..") and os.path.isfile(os.path.join(src, relative)):
            return relative.replace(os.sep, "/")
    # Not in the tree: a generated header ("config/build_settings.hpp") is
    # still ours when its folder is in the table; a system header is not.
    relative = os.path.normpath(spelt).replace(os.sep, "/")
    if quoted and place(relative) is not None:
        return relative
    return None


def fault(including, layer, backend, included, included_layer, included_backend):
    if including in ENTRY_POINTS:
        return None
    if included_backend is not None and included_backend != backend:
        return f"reaches into the backend {included_backend} from {backend or layer}"
    if RANK[included_layer] > RANK[layer]:
        return f"points up from {layer} to {included_layer}"
    return None


def check(src):
    faults = []
    files = 0
    for directory, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(directory, name)
            including = os.path.relpath(full, src).replace(os.sep, "/")
            files += 1
            where = place(including)
            if where is None:
                faults.append(f"src/{including}: its folder has no layer in {sys.argv[0]}'s table")
                continue
            layer, backend = where
            with open(full, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted = match.group(1) is not None
                    spelt = match.group(1) if quoted else match.group(2)
                    included = resolve(src, including, spelt, quoted)
                    if included is None:
                        if quoted:
                            faults.append(f"src/{including}:{number}: \"{spelt}\" is in no folder of the table")
                        continue
                    included_where = place(included)
                    if included_where is None:
                        faults.append(f"src/{including}:{number}: \"{spelt}\" is in no folder of the table")
                        continue
                    problem = fault(including, layer, backend, included, *included_where)
                    if problem:
                        faults.append(f"src/{including}:{number}: #include \"{spelt}\" {problem}")
    return files, faults


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src")
    files, faults = check(src)
    for line in faults:
        print(line, file=sys.stderr)
    if faults:
        print(f"include layers: {len(faults)} fault(s) in {files} files", file=sys.stderr)
        return 1
    print(f"include layers: {files} files include only their own layer, the ones below it "
          "and (main only) a backend")
    return 0


if __name__ == "__main__":
    sys.exit(main())
