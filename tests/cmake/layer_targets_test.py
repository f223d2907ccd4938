#!/usr/bin/env python3
"""Each layer's units see exactly the headers of the layers it may use, as the compiler is
given them: an include pointing up or sideways is a file it cannot find, and every include the
layer check allows is found.

Args: the source folder and the build folder (its compile_commands.json). For every layer the
command of one of its units is taken, its source swapped for a file that includes one header of
another layer, and only preprocessed.
"""
import concurrent.futures
import json
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile

SRC = pathlib.Path(sys.argv[1]).resolve()
BUILD = pathlib.Path(sys.argv[2]).resolve()
sys.path.insert(0, str(SRC / "tools"))
import check_layers  # noqa: E402

ROOT = SRC / "src"


def layer_of(path: pathlib.Path) -> str:
    return check_layers.layer_of(path, ROOT)


def command_of_a_unit(entries, layer):
    """The compile command of one unit of the layer, as argument words, or None."""
    for entry in entries:
        path = pathlib.Path(entry["file"]).resolve()
        if ROOT in path.parents and layer_of(path) == layer:
            words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            return words, entry["directory"]
    return None


def preprocess_only(words, source: str):
    """The words with the unit's source, output and dependency file replaced: preprocess the
    given source, write nothing."""
    out = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-MD", "-MMD") or word.endswith((".cpp", ".cc")):
            continue
        out.append(word)
    return out + ["-E", "-o", os.devnull, source]


def main() -> int:
    entries = json.loads((BUILD / "compile_commands.json").read_text())
    layers = [name for name in check_layers.ALLOWED if not name.endswith(".cpp")]
    header = {}
    for layer in layers:
        found = sorted(p for p in ROOT.rglob("*.hpp") if layer_of(p) == layer)
        if found:
            header[layer] = found[0].relative_to(ROOT).as_posix()
    cases = []
    with tempfile.TemporaryDirectory() as scratch:
        for layer in layers:
            unit = command_of_a_unit(entries, layer)
            if unit is None:
                print(f"{layer}: no unit of it in compile_commands.json")
                return 1
            words, directory = unit
            for other, target in header.items():
                if other == layer:
                    continue
                probe = pathlib.Path(scratch) / f"{layer.replace('/', '_')}-{other.replace('/', '_')}.cpp"
                probe.write_text(f'#include "{target}"\n')
                may = other in check_layers.ALLOWED[layer]
                cases.append((layer, target, may, preprocess_only(words, str(probe)), directory))

        def run(case):
            layer, target, may, words, directory = case
            done = subprocess.run(words, cwd=directory, capture_output=True, text=True)
            if may and done.returncode != 0:
                return f"{layer} may include {target}, but the build does not find it:\n{done.stderr}"
            if not may and done.returncode == 0:
                return f"{layer} may not include {target}, but the build finds it"
            if not may and "No such file" not in done.stderr:
                return f"{layer} including {target} fails for another reason:\n{done.stderr}"
            return None

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            wrong = [w for w in pool.map(run, cases) if w]
    for line in wrong:
        print(line)
    print(f"layer targets: {len(cases)} includes tried, {len(wrong)} wrong")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
