#!/usr/bin/env python3
"""The web site of an edition in headless Chromium: how long its first screen takes, how long
a key takes to show its move, and how large the site is beside the edition's JSON dump.

    bench/site_bench.py path/to/kvmr-edition EDITION-DIR [--rounds N] [--markdown]

The site is written into a fresh folder and served from 127.0.0.1 at a free port by this
script. First screen: from the start of the page's navigation to the frame that shows the
first item (a fresh load each round, nothing cached). A move: from the key's event to the
frame that shows its change, for each key of the terminal in the four ways; and a find that
no item satisfies, which reads every piece (once, and again). The goals:
300 ms for the first screen, 50 ms for a move, at most twice the dump's bytes."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import site_browser as sb  # noqa: E402

FIRST_SCREEN_GOAL_MS = 300
MOVE_GOAL_MS = 50


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))


def dump_bytes(tool, edition):
    with subprocess.Popen([tool, "dump", edition, "--format", "json"],
                          stdout=subprocess.PIPE) as p:
        n = 0
        while True:
            chunk = p.stdout.read(1 << 20)
            if not chunk:
                break
            n += len(chunk)
    return n


def wait(driver, script, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if driver.execute_script(script):
            return
        time.sleep(0.005)
    raise RuntimeError("the page did not get there: " + script)


def press(driver, key):
    """One key; its time as the page measured it."""
    from selenium.webdriver.common.by import By
    driver.execute_script("window.kvmrLastMove = null; document.activeElement.blur()")
    driver.find_element(By.TAG_NAME, "body").send_keys(key)
    wait(driver, "return window.kvmrLastMove")
    return driver.execute_script("return window.kvmrLastMove.ms")


def measure(tool, edition, rounds):
    from selenium.webdriver.common.keys import Keys
    work = tempfile.mkdtemp(prefix="kvmr-site-bench-")
    try:
        site = os.path.join(work, "site")
        subprocess.run([tool, "site", edition, "--out", site], check=True,
                       stdout=subprocess.DEVNULL)
        got = {"site": folder_bytes(site), "dump": dump_bytes(tool, edition),
               "pieces": len([f for f in os.listdir(site) if f.startswith("items-")]),
               "files": len(os.listdir(site)),
               "first": [], "moves": {}, "first_files": 0, "first_bytes": 0}
        with sb.Server(site) as server, sb.Browser(1280, 900) as browser:
            d = browser.driver
            for _ in range(rounds):
                d.get("about:blank")
                d.get(server.url + "index.html")
                wait(d, "return document.documentElement.dataset.ready")
                got["first"].append(d.execute_script(
                    "return performance.getEntriesByName('kvmr-first-screen')[0].startTime"))
                # What the first screen loaded: the files asked for before it was shown.
                files = d.execute_script(
                    "const t = performance.getEntriesByName('kvmr-first-screen')[0].startTime;"
                    "return performance.getEntriesByType('resource').filter(e => e.responseEnd <= t)"
                    ".map(e => [e.name, e.encodedBodySize])")
                got["first_files"] = len(files) + 1  # and the page itself
                got["first_bytes"] = sum(size for _, size in files)
            wait(d, "return document.documentElement.dataset.indexes")
            # A find that holds in no item reads every piece; once they are in, it is quick.
            for label in ("find, no item holds it: first", "find, no item holds it: again"):
                started = time.monotonic()
                d.execute_async_script("kvmrFindAll(arguments[0]).then(arguments[1])", "XYZZY")
                got.setdefault("finds", {})[label] = 1000 * (time.monotonic() - started)
            d.get("about:blank")
            d.get(server.url + "index.html")
            wait(d, "return document.documentElement.dataset.indexes")
            keys = [("Items: Down", Keys.ARROW_DOWN, 20), ("Items: Up", Keys.ARROW_UP, 10),
                    ("Items: PgDn, skip 10", Keys.PAGE_DOWN, 10), ("Items: PgUp, skip 100", Keys.PAGE_UP, 10),
                    ("Items: End", Keys.END, 1), ("Items: Home", Keys.HOME, 1),
                    ("Names: Down", Keys.ARROW_DOWN, 20), ("Names: PgUp, skip 100", Keys.PAGE_UP, 10),
                    ("Keywords: Down", Keys.ARROW_DOWN, 10), ("Geo: Down", Keys.ARROW_DOWN, 10)]
            for label, key, times in keys:
                way = label.split(":")[0]
                if way != "Items":
                    press(d, {"Names": "3", "Keywords": "4", "Geo": "5"}[way])
                got["moves"][label] = [press(d, key) for _ in range(times)]
                if way != "Items":
                    press(d, "2")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return got


def report(got, markdown):
    lines = []
    first = got["first"]
    ok_first = max(first) <= FIRST_SCREEN_GOAL_MS
    worst = max(max(v) for v in got["moves"].values())
    ratio = got["site"] / got["dump"]
    if markdown:
        lines.append("| web site in headless Chromium | median | worst | goal |")
        lines.append("|---|---:|---:|---|")
        lines.append("| first screen (%d rounds) | %.0f ms | %.0f ms | 300 ms: %s |"
                     % (len(first), statistics.median(first), max(first), "met" if ok_first else "NOT met"))
        for label, values in got["moves"].items():
            lines.append("| %s (%d presses) | %.1f ms | %.1f ms | 50 ms: %s |"
                         % (label, len(values), statistics.median(values), max(values),
                            "met" if max(values) <= MOVE_GOAL_MS else "NOT met"))
        for label, ms in got["finds"].items():
            lines.append("| %s | %.0f ms | | |" % (label, ms))
        lines.append("")
        lines.append("The site: %s bytes in %d pieces of items and %d other files, %.2f of `dump"
                     " --format json`'s %s bytes (goal: at most 2); the first screen read %d files,"
                     " %s bytes."
                     % (format(got["site"], ","), got["pieces"], got["files"] - got["pieces"], ratio,
                        format(got["dump"], ","),
                        got["first_files"], format(got["first_bytes"], ",")))
    else:
        lines.append("first screen: median %.0f ms, worst %.0f ms (goal %d)"
                     % (statistics.median(first), max(first), FIRST_SCREEN_GOAL_MS))
        for label, values in got["moves"].items():
            lines.append("%-20s median %.1f ms, worst %.1f ms" % (label, statistics.median(values), max(values)))
        for label, ms in got["finds"].items():
            lines.append("%-20s %.0f ms" % (label, ms))
        lines.append("site %d bytes, dump %d bytes: %.2f (goal 2); first screen read %d files, %d bytes"
                     % (got["site"], got["dump"], ratio, got["first_files"], got["first_bytes"]))
    ok = ok_first and worst <= MOVE_GOAL_MS and ratio <= 2
    return "\n".join(lines), ok


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("tool")
    ap.add_argument("edition")
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--markdown", action="store_true")
    args = ap.parse_args()
    sb.require_browser()
    text, ok = report(measure(os.path.abspath(args.tool), os.path.abspath(args.edition),
                              args.rounds), args.markdown)
    print(text)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
