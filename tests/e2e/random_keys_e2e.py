"""A thousand random keys in a real terminal, on a copy of the sample edition: function keys,
Esc and a digit, letters, digits, Enter, Backspace, cursor keys and pairs of keys typed
ahead, each sent when kvmr has read the one before (so that a pair is a pair because it was
sent as one). Then F10, Enter and Esc 0 until kvmr has ended. It must end with status 0, no
sanitizer report, the terminal's settings as they were and the edition's files unchanged.

F10, Esc 0 and q are not drawn while the main screen is up, where they would end the run
early; everywhere else they are (F10 leaves a mode or the help menu, q a mode).

usage: random_keys_e2e.py path/to/kvmr source-dir
Environment: KVMR_RANDOM_SEED (default 1992), KVMR_RANDOM_KEYS (default 1000),
KVMR_E2E_EDITION (another edition folder than the sample)."""

import collections
import filecmp
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal  # noqa: E402

FUNCTION_KEYS = ["F%d" % n for n in range(1, 11)]
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
DIGITS = "0123456789"
CURSOR_KEYS = ["Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown"]

# Where kvmr is, told by what the screen shows; the first that matches.
STATES = [
    ("find prompt", "then PRESS the Enter"),
    ("ITEM", "F2  First Item"),
    ("NAME", "F2  First Name"),
    ("KEYWORD", "F2  First Keyword"),
    ("GEO", "F2  First Geo"),
    ("main", "F10 Exit from this"),
    ("help menu", "Press the Function Key corresponding"),
    ("profile", "Name of database"),
    ("page", ""),
]


def state_of(rows):
    text = "\n".join(rows)
    return next(name for name, mark in STATES if mark in text)


def one_key(rng):
    """A key, as the terminal driver names it."""
    kind = rng.choices(["function", "esc digit", "letter", "digit", "enter", "backspace", "cursor"],
                       weights=[45, 8, 20, 8, 7, 6, 6])[0]
    if kind == "function":
        return [rng.choice(FUNCTION_KEYS)]
    if kind == "esc digit":
        return ["Escape", rng.choice(DIGITS)]
    if kind == "letter":
        return [rng.choice(LETTERS)]
    if kind == "digit":
        return [rng.choice(DIGITS)]
    if kind == "enter":
        return ["Enter"]
    if kind == "backspace":
        return ["BSpace"]
    return [rng.choice(CURSOR_KEYS)]


def ends_program(key):
    return key == ["F10"] or key == ["Escape", "0"] or key == ["q"]


def draw(rng, at_main):
    """The next thing to send: one key, or two typed ahead as one send."""
    if rng.random() < 0.06:
        # Neither key of a pair may be a way out: on a page that takes any key, the first key
        # of the pair closes the page and the second reaches the main loop alone.
        first, second = one_key(rng), one_key(rng)
        while ends_program(first) or first[0] == "Escape":
            first = one_key(rng)
        while ends_program(second):
            second = one_key(rng)
        return first + second, "pair"
    key = one_key(rng)
    while at_main and ends_program(key):
        key = one_key(rng)
    return key, "key"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    kvmr, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seed = int(os.environ.get("KVMR_RANDOM_SEED", "1992"))
    count = int(os.environ.get("KVMR_RANDOM_KEYS", "1000"))
    sample = os.environ.get("KVMR_E2E_EDITION") or os.path.join(source, "editions", "sample")
    work = tempfile.mkdtemp(prefix="kvmr-random.")
    term = None
    failures = []
    started = time.monotonic()
    try:
        edition = os.path.join(work, "edition")
        shutil.copytree(sample, edition)
        cwd = os.path.join(work, "cwd")
        os.mkdir(cwd)
        term = terminal.Terminal(work, kvmr)
        run = term.start("random", term.kvmr_command(["-C", edition]), cwd)
        run.past_notices("F10 Exit from this")
        if not run.wait_for("F10 Exit from this"):
            sys.exit("the main screen never came: %s" % run.stderr())
        rng = random.Random(seed)
        seen = collections.Counter()
        sent = 0
        while sent < count and not run.ended():
            state = state_of(run.screen())
            keys, kind = draw(rng, state == "main")
            if ends_program(keys):
                # Only where the screen is as kvmr drew it last: the main screen may still be
                # on its way to the terminal, and F10 there ends the run.
                run.quiet()
                state = state_of(run.screen())
                if state == "main":
                    keys, kind = draw(rng, True)
            seen[state] += 1
            if kind == "pair":
                seen["typed-ahead pairs"] += 1
            run.send(*keys)
            sent += 1
        if run.ended():
            failures.append("kvmr ended after %d keys, before the last: status %d, %s" %
                            (sent, run.status(), run.stderr().strip()))
        for _ in range(8):  # out of any prompt, page, mode and the main loop
            for key in (["Enter"], ["F10"], ["Escape", "0"]):
                if not run.ended():
                    run.send(*key)
        if not run.wait_end(10.0):
            failures.append("kvmr did not end on F10 and Esc 0")
        else:
            status, err = run.status(), run.stderr()
            if status != 0:
                failures.append("status %d, expected 0; stderr: %s" % (status, err.strip()[:300]))
            mark = terminal.sanitizer_report(err)
            if mark:
                failures.append("sanitizer report: " + mark)
            if not run.settings_kept():
                failures.append("the terminal's settings were not put back")
        if os.listdir(cwd):
            failures.append("files created in the working folder: %s" % os.listdir(cwd))
        compare = filecmp.dircmp(sample, edition)
        if compare.left_only or compare.right_only or compare.diff_files:
            failures.append("the edition changed: %s %s %s" % (compare.left_only, compare.right_only,
                                                                compare.diff_files))
        for name in os.listdir(sample):
            if not filecmp.cmp(os.path.join(sample, name), os.path.join(edition, name), shallow=False):
                failures.append("%s changed" % name)
        visited = ", ".join("%s %d" % (k, v) for k, v in sorted(seen.items()))
        print("seed %d: %d keys sent in %.1f s; keys by where they were sent: %s" %
              (seed, sent, time.monotonic() - started, visited))
        modes = [m for m in ("ITEM", "NAME", "KEYWORD", "GEO") if seen[m]]
        if len(modes) < 4:
            failures.append("the keys reached only %s of the four modes" % (modes or "none"))
    finally:
        if term:
            term.stop()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
