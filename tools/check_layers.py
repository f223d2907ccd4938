#!/usr/bin/env python3
"""Fails when an include in src/ points up or sideways between layers.

The allowed arrows live here: each layer names the layers it may include. A layer may always
include its own headers. The build holds the layers to the same arrows (each layer a target
in CMakeLists.txt that is compiled seeing only the layers it links), so an include pointing
the wrong way fails the build as a header not found; this check says in words which arrow is
wrong, and tests/cmake/layer_targets_test.py checks that the build and this list agree.
"""
import pathlib
import re
import sys

ALLOWED = {
    "main.cpp": {"shell", "run", "store", "console", "screen", "text"},
    "mangled_names.cpp": set(),  # the browser's stand-in for the C++ runtime's demangler
    "shell": {"modes", "info", "run", "store", "console", "screen", "text"},
    "modes": {"info", "run", "store", "console", "screen", "text"},
    "info": {"run", "store", "console", "screen", "text"},
    # The edition tool's rooms: the command line over its commands, the commands over the
    # rooms that do the work (site, the web site, over the edition alone), exchange (address
    # books and formats in and out) over the edition (source, build, check), everything over
    # support (arguments, files in and out).
    "tool": {"tool/commands", "tool/support", "store", "text"},
    "tool/commands": {"tool/site", "tool/print", "tool/exchange", "tool/edition", "tool/support",
                      "store", "text"},
    "tool/site": {"tool/edition", "tool/support", "store", "text"},
    "tool/print": {"tool/exchange", "tool/edition", "tool/support", "store", "text"},
    "tool/exchange": {"tool/edition", "tool/support", "store", "text"},
    "tool/edition": {"tool/support", "store", "text"},
    "tool/support": {"store", "text"},
    "run": {"store", "console", "screen", "text"},
    "store": {"text"},
    "console": {"screen", "text"},
    "screen": {"text"},
    "text": set(),
}
CURSES = re.compile(r'#\s*include\s*[<"][^>"]*(curses|term)\.h[>"]')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def layer_of_parts(parts) -> str:
    """The layer of a path inside src/, given as its parts: its first folder, or for the
    tool the room below it (tool/edition); a file at the top is a layer of its own."""
    if len(parts) == 1:
        return parts[0]
    if parts[0] == "tool" and len(parts) > 2:
        return "tool/" + parts[1]
    return parts[0]


def layer_of(path: pathlib.Path, src: pathlib.Path) -> str:
    return layer_of_parts(path.relative_to(src).parts)


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    wrong = []
    curses_units = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp"):
            continue
        layer = layer_of(path, src)
        if layer not in ALLOWED:
            wrong.append(f"{path}: layer {layer!r} is not in the list of layers")
            continue
        text = path.read_text(encoding="utf-8")
        if CURSES.search(text):
            curses_units.append(path)
        for target in INCLUDE.findall(text):
            to = layer_of_parts(tuple(target.split("/"))) if "/" in target else None
            if to is None or to == layer:
                continue
            if to not in ALLOWED.get(layer, set()) or to == "main.cpp":
                wrong.append(f"{path}: includes {target}, but {layer} may not use {to}")
    if [p for p in curses_units if layer_of(p, src) != "console"] or len(curses_units) > 1:
        wrong.append("curses is included outside its one unit in console/: " +
                     ", ".join(str(p) for p in curses_units))
    for line in wrong:
        print(line)
    print(f"layers: {len(wrong)} arrow(s) pointing the wrong way")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
