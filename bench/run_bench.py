#!/usr/bin/env python3
"""Measures the browser on the sample edition and on the maximum edition, side by side.

    bench/run_bench.py --build build-bench --max-build build-bench-max \
        --short-build build-bench-short [--write]

BUILD is a build tree configured with -DKVMR_BENCH=ON for the sample's tables (data/). The
maximum edition is generated with tools/make_max_edition.py and built with kvmr-edition into
MAX_BUILD/edition, and MAX_BUILD is configured and built for its tables; SHORT_BUILD the same
for an edition of as many items, each about the sample's length. Then:

  - the real browser of each tree runs in a pseudo-terminal (kvmr-bench terminal): bytes
    written per key against the least update and a full repaint, bytes read per item shown,
    largest resident set;
  - kvmr-bench keys runs under callgrind on each of the three editions: instructions per key
    and for the start-up;
  - kvmr-edition build of the maximum edition is timed against cat of its source.

Prints the figures; with --write, puts them into the Performance section of BENCHMARKS.md.
"""
import argparse
import datetime
import glob
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH_DATE = "1992-11-01 12:00:00"  # before any age notice is due; the driver uses the same
NAVIGATION = ["ITEM F3", "NAME F3", "KEYWORD F3", "GEO F3"]
FIND_PARTS = ["NAME find F6", "NAME find typing", "NAME find Enter"]
FIND = "NAME find"  # the three parts together: F6, the text, Enter
TEXT_FIND = "ITEM find Enter"  # ITEM mode's find in any text, of a text no item holds
TEXT_FIND_TEXT = "zebra~"  # as kvmr_bench.cpp types it
BYTES_GOAL = 1.2
NAVIGATION_GOAL = 1.2
FIND_GOAL = 1.5
STARTUP_GOAL = 1.2
MEMORY_GOAL = 1.10
READ_GOAL = 2.0
BUILD_RUNS = 10
TERMINAL_RUNS = 3


def log(text):
    print(text, file=sys.stderr, flush=True)


def run(cmd, **kw):
    log("$ " + " ".join(cmd))
    return subprocess.run(cmd, check=True, **kw)


def rel(path):
    return os.path.relpath(path, ROOT)


def parse_records(text):
    """Tab-separated lines of name=value fields, keyed by their first field."""
    out = []
    for line in text.splitlines():
        parts = line.split("\t")
        fields = {"kind": parts[0]}
        for p in parts[1:]:
            k, _, v = p.partition("=")
            fields[k] = v
        out.append(fields)
    return out


def num(v):
    return float(v) if "." in v else int(v)


# --- Set-up -------------------------------------------------------------------------------


def newer(target, *sources):
    if not os.path.exists(target):
        return True
    t = os.path.getmtime(target)
    return any(os.path.getmtime(s) > t for s in sources)


def prepare_generated_edition(build, tree, generator_args):
    """A generated edition's source and files in TREE/edition, and TREE built for its tables."""
    edition = os.path.join(tree, "edition")
    os.makedirs(edition, exist_ok=True)
    items = os.path.join(edition, "items.txt")
    stamp = os.path.join(edition, "generated-with.txt")
    generator = os.path.join(ROOT, "tools", "make_max_edition.py")
    tool = os.path.join(build, "kvmr-edition")
    wanted = " ".join(generator_args)
    if newer(items, generator) or not os.path.exists(stamp) or open(stamp).read() != wanted:
        run([sys.executable, generator, items] + generator_args)
        with open(stamp, "w") as f:
            f.write(wanted)
    if newer(os.path.join(edition, "KVMR.CDB"), items, tool):
        run([tool, "build", items, "--out", edition], stdout=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(tree, "build.ninja")):
        run(["cmake", "-S", ROOT, "-B", tree, "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DKVMR_BENCH=ON", "-DKVMR_TESTS=OFF",
             "-DKVMR_EDITION_DATA=" + os.path.abspath(edition)], stdout=subprocess.DEVNULL)
    run(["cmake", "--build", tree, "-j", str(os.cpu_count() or 2)], stdout=subprocess.DEVNULL)
    return edition, items


def edition_facts(edition, tables):
    rp = os.path.getsize(os.path.join(edition, "KVMR.RP"))
    keywords, geo, prefixes = (int(n) for n in open(os.path.join(tables, "counts.txt")).read().split())
    return {"items": rp // 4, "data": os.path.getsize(os.path.join(edition, "KVMR.CDB")),
            "keywords": keywords, "geo": geo, "prefixes": prefixes}


# --- Measurements -------------------------------------------------------------------------


def libfaketime():
    """libfaketime, preloaded into the browser itself: the faketime command would run the
    browser as its child and stand between it and the resident-set figure."""
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))
    if not found:
        sys.exit("run_bench: libfaketime is needed (make deps installs faketime)")
    return found[0]


def terminal_run(build, edition):
    cmd = [os.path.join(build, "bench", "kvmr-bench"), "terminal", edition, "--", "env",
           "LD_PRELOAD=" + libfaketime(), "FAKETIME=@" + BENCH_DATE,
           os.path.join(build, "kvmr"), "-C", edition]
    out = run(cmd, stdout=subprocess.PIPE, text=True).stdout
    records = parse_records(out)
    shown = "%s terminal %s -- env LD_PRELOAD=%s 'FAKETIME=@%s' %s -C %s" % (
        rel(cmd[0]), rel(edition), libfaketime(), BENCH_DATE, rel(os.path.join(build, "kvmr")),
        rel(edition))
    result = {"command": shown, "groups": {}}
    for r in records:
        if r["kind"] == "group":
            result["groups"][r["name"]] = {k: num(v) for k, v in r.items()
                                           if k not in ("kind", "name")}
        elif r["kind"] in ("startup", "terminal"):
            result[r["kind"]] = {k: num(v) for k, v in r.items() if k != "kind"}
    if result["terminal"]["mismatches"] or result["terminal"]["exit"]:
        sys.exit("run_bench: the browser did not show the expected screens on " + edition)
    return result


def callgrind_run(build, edition):
    if not shutil.which("valgrind"):
        sys.exit("run_bench: valgrind is needed (make deps installs it)")
    with tempfile.TemporaryDirectory(prefix="kvmr-callgrind-") as tmp:
        out_file = os.path.join(tmp, "callgrind.out")
        cmd = ["valgrind", "--tool=callgrind", "--collect-atstart=no",
               "--callgrind-out-file=" + out_file,
               os.path.join(build, "bench", "kvmr-bench"), "keys", edition]
        out = run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        instructions = {}
        for path in glob.glob(out_file + ".*"):
            label = total = None
            with open(path) as f:
                for line in f:
                    m = re.match(r"desc: Trigger: Client Request: (.*)", line)
                    if m:
                        label = m.group(1).strip()
                    m = re.match(r"summary: (\d+)", line)
                    if m:
                        total = int(m.group(1))
            if label is not None and total is not None:
                instructions[label] = instructions.get(label, 0) + total
    presses = {r["name"]: int(r["presses"]) for r in parse_records(out) if r["kind"] == "group"}
    presses["start-up"] = 1
    shown = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=OUT %s keys %s" % (
        rel(cmd[-3]), rel(edition))
    return {"command": shown, "per_key": {k: instructions[k] / presses[k] for k in instructions},
            "totals": instructions, "presses": presses}


def spawn_timed(cmd):
    """Wall seconds and user+system seconds of one run, output thrown away."""
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.monotonic()
    pid = os.posix_spawnp(cmd[0], cmd, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("run_bench: %s failed" % " ".join(cmd))
    return wall, usage.ru_utime + usage.ru_stime


def build_against_cat(build, items):
    with tempfile.TemporaryDirectory(prefix="kvmr-build-") as tmp:
        a = [os.path.join(build, "kvmr-edition"), "build", items, "--out", tmp]
        b = ["cat", items]
        log("$ timing %s against %s, %d runs each, in turn" % (" ".join(a), " ".join(b),
                                                               BUILD_RUNS))
        spawn_timed(a)
        spawn_timed(b)  # warm-up, not counted
        runs = [(spawn_timed(a), spawn_timed(b)) for _ in range(BUILD_RUNS)]
    ratios = [ra[0] / rb[0] for ra, rb in runs]
    return {
        "build_command": " ".join([rel(a[0])] + a[1:3]).replace(items, rel(items)) + " --out TMP",
        "cat_command": "cat %s >/dev/null" % rel(items),
        "build_wall": statistics.median(r[0][0] for r in runs),
        "build_cpu": statistics.median(r[0][1] for r in runs),
        "cat_wall": statistics.median(r[1][0] for r in runs),
        "cat_cpu": statistics.median(r[1][1] for r in runs),
        "ratio": statistics.median(ratios),
        "ratio_min": min(ratios),
        "ratio_max": max(ratios),
        "size": os.path.getsize(items),
    }


# --- Figures ------------------------------------------------------------------------------


def with_find(groups):
    """The three parts of a NAME find summed into one group."""
    g = dict(groups)
    whole = {}
    for part in FIND_PARTS:
        for k, v in groups[part].items():
            if k == "worst_read_ratio":
                whole[k] = max(whole.get(k, 0), v)
            else:
                whole[k] = whole.get(k, 0) + v
    whole["presses"] = groups["NAME find Enter"]["presses"]  # one find per Enter
    g[FIND] = whole
    return g


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    cxx = subprocess.run(["c++", "--version"], stdout=subprocess.PIPE, text=True).stdout
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                            stdout=subprocess.PIPE, text=True).stdout.strip()
    dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no",
                            "--", ".", ":!BENCHMARKS.md"],
                           stdout=subprocess.PIPE, text=True).stdout.strip()
    return {"nproc": os.cpu_count(), "model": model, "kernel": platform.release(),
            "cxx": cxx.splitlines()[0] if cxx else "unknown",
            "commit": commit + (" with changes" if dirty else ""),
            "date": datetime.date.today().isoformat()}


def verdict(ok):
    return "met" if ok else "**missed**"


def fmt(n, digits=0):
    return "{:,.{}f}".format(n, digits)


def report(m, editions, terms, cg, build, max_build, short_build):
    sample_t, max_t = (with_find(terms[e]["groups"]) for e in ("sample", "max"))
    lines = []
    add = lines.append
    add("## Performance")
    add("")
    add("Written by `make bench BENCH_WRITE=1` (bench/run_bench.py, driver bench/kvmr_bench.cpp)"
        " on %s at commit %s." % (m["date"], m["commit"]))
    add("")
    add("- Machine: %d processors (`nproc`), %s (`model name` in /proc/cpuinfo), Linux %s, %s;"
        " other builds may have shared it." % (m["nproc"], m["model"], m["kernel"], m["cxx"]))
    add("- Editions: the sample (editions/sample: %s items, data file %s bytes) and the maximum"
        " (`tools/make_max_edition.py` then `kvmr-edition build`: %s items, data file %s bytes)."
        % (fmt(editions["sample"]["items"]), fmt(editions["sample"]["data"]),
           fmt(editions["max"]["items"]), fmt(editions["max"]["data"])))
    add("- Builds: RelWithDebInfo; `%s` for the sample's tables, `%s` with"
        " `-DKVMR_EDITION_DATA=%s/edition` for the maximum's, `%s` likewise for the"
        " short-items edition below." % (build, max_build, max_build, short_build))
    add("- Keys: 20 presses of F3 in each mode, from where the mode starts after opening; three"
        " NAME finds (F6, the text typed, Enter) of \"smith\", \"jones\" and \"wil\"; three ITEM"
        " finds in any text (/, the text, Enter) of \"%s\", which no item holds. The date is"
        " held at %s (no age notice)." % (TEXT_FIND_TEXT, BENCH_DATE.split()[0]))
    add("")

    # Terminal bytes.
    add("### Bytes written to the terminal per key")
    add("")
    add("The real browser in a pseudo-terminal, 80x25, TERM=xterm-256color, LC_ALL=C.UTF-8; the"
        " bytes it writes between one key and the next, each screen checked through libvterm to"
        " be the one the program drew. *Least* is the least update that shows the change, from"
        " the two screens (changed cells in UTF-8, the shortest cursor moves from where the"
        " cursor was, colour changes, erasing blank runs; bench/kvmr_bench.cpp describes the"
        " model); *simple* is one cursor address per run of changed cells with the cells and"
        " colour changes; *full* is a clear and the whole screen. *Attributes* are the bytes"
        " of colour and attribute sequences (ESC [ ... m, ESC ( B) among those written.")
    add("")
    add("Commands: `%s` and `%s`." % (terms["sample"]["command"], terms["max"]["command"]))
    add("")
    add("| Key | Edition | Bytes per key | of which attributes | Least | Simple | Full repaint"
        " | Bytes / least (goal <= %.1f) | Bytes / full |" % BYTES_GOAL)
    add("|---|---|---:|---:|---:|---:|---:|---:|---:|")
    bytes_ok = True
    for key in NAVIGATION + [FIND] + FIND_PARTS:
        for name, groups in (("sample", sample_t), ("maximum", max_t)):
            g = groups[key]
            n = g["presses"]
            ratio = g["terminal_bytes"] / g["least_bytes"] if g["least_bytes"] else float("nan")
            goal_applies = key in NAVIGATION or key == FIND
            if goal_applies and ratio > BYTES_GOAL:
                bytes_ok = False
            label = key if key not in FIND_PARTS else "&nbsp;&nbsp;of which " + key[10:]
            if key == FIND:
                label = "NAME find (F6, text, Enter)"
            add("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                label, name, fmt(g["terminal_bytes"] / n, 1), fmt(g["attribute_bytes"] / n, 1),
                fmt(g["least_bytes"] / n, 1),
                fmt(g["simple_bytes"] / n, 1), fmt(g["full_bytes"] / n, 1),
                ("%.2f" % ratio) if goal_applies else "(%.2f)" % ratio,
                "%.3f" % (g["terminal_bytes"] / g["full_bytes"])))
    add("")
    add("Per press, and per find for the whole find (its parts per press: typing per letter)."
        " Goal for the F3 keys and the whole find: %s. The start-up (the title screen, then"
        " the first main screen) wrote %s bytes on the sample and %s on the maximum (a full"
        " repaint of the main screen: %s)." % (verdict(bytes_ok), fmt(terms["sample"]["terminal"]["startup_bytes"]),
                           fmt(terms["max"]["terminal"]["startup_bytes"]),
                           fmt(terms["sample"]["startup"]["full_bytes"])))
    add("")

    # Instructions.
    add("### Instructions per key")
    add("")
    add("`kvmr-bench keys` runs the browser's Program on a scripted console (no terminal"
        " output) under callgrind, collecting only from the wait that hands a key over to the"
        " next wait, and for the start-up from `runProgram` to the first wait of the main loop"
        " (the first complete main screen).")
    add("")
    add("Commands: `%s`, and the same with %s/bench/kvmr-bench on %s/edition and with"
        " %s/bench/kvmr-bench on %s/edition; each dump's `summary` (instructions) is summed by"
        " the key group named in its trigger and divided by the group's presses." % (
            cg["sample"]["command"], max_build, max_build, short_build, short_build))
    add("")
    add("*Short items* is a third edition, not a goal's: `tools/make_max_edition.py --text-bytes"
        " 0`, the maximum edition's %s items and tables (%s keywords, %s geo rows, %s name"
        " prefixes) with items of %s stored bytes on average (the sample's: %s, the"
        " maximum's: %s). It tells what the number of items and the size of the tables cost"
        " from what the length of an item costs." % (
            fmt(editions["short"]["items"]), editions["short"]["keywords"],
            editions["short"]["geo"], editions["short"]["prefixes"],
            fmt(editions["short"]["data"] / editions["short"]["items"]),
            fmt(editions["sample"]["data"] / editions["sample"]["items"]),
            fmt(editions["max"]["data"] / editions["max"]["items"])))
    add("")
    add("| Key | Sample | Maximum | Maximum / sample | Goal | | Short items | Short / sample |")
    add("|---|---:|---:|---:|---:|---|---:|---:|")
    instr_ok = {}
    rows = [("Start-up to the first main screen", ["start-up"], STARTUP_GOAL)]
    rows += [(k, [k], NAVIGATION_GOAL) for k in NAVIGATION]
    rows += [("NAME find (F6, text, Enter)", FIND_PARTS, FIND_GOAL),
             ("&nbsp;&nbsp;of which Enter", ["NAME find Enter"], None)]
    for label, parts, goal in rows:
        def per(e):
            c = cg[e]
            if parts == FIND_PARTS:
                return sum(c["totals"][p] for p in parts) / c["presses"]["NAME find Enter"]
            return c["per_key"][parts[0]]
        s, x, short = per("sample"), per("max"), per("short")
        ratio = x / s
        if goal is not None:
            instr_ok[label] = ratio <= goal
        add("| %s | %s | %s | %.2f | %s | %s | %s | %.2f |" % (
            label, fmt(s), fmt(x), ratio, ("<= %.1f" % goal) if goal else "",
            verdict(ratio <= goal) if goal else "", fmt(short), short / s))
    rss_s = terms["sample"]["terminal"]["max_rss_kib"]
    rss_x = terms["max"]["terminal"]["max_rss_kib"]
    rss_ok = rss_x / rss_s <= MEMORY_GOAL
    add("| Largest resident set of the real browser (KiB) | %s | %s | %.3f | <= %.2f | %s | | |" % (
        fmt(rss_s), fmt(rss_x), rss_x / rss_s, MEMORY_GOAL, verdict(rss_ok)))
    add("")
    add("The resident sets are the operating system's own accounting (`ru_maxrss` of the"
        " browser reaped by `kvmr-bench terminal`, the runs above), medians of %d runs of each"
        " (sample %s to %s KiB, maximum %s to %s)." % (
            TERMINAL_RUNS, fmt(terms["sample"]["terminal"]["rss_range"][0]),
            fmt(terms["sample"]["terminal"]["rss_range"][1]),
            fmt(terms["max"]["terminal"]["rss_range"][0]),
            fmt(terms["max"]["terminal"]["rss_range"][1])))
    add("")

    # The find in any text.
    add("### A find in any text through every item")
    add("")
    add("ITEM mode's / with a text no item holds (\"%s\"): Enter reads and expands every item"
        " once, from the one after the item shown round to it, and ends with the bell. Instructions"
        " from the callgrind runs above (the Enter alone, per find); reads from the store's"
        " ReadCounts in the terminal runs' in-process pass." % TEXT_FIND_TEXT)
    add("")
    add("| Per find | Sample | Maximum | Maximum / sample | Short items | Short / sample |")
    add("|---|---:|---:|---:|---:|---:|")
    ins = {e: cg[e]["per_key"][TEXT_FIND] for e in ("sample", "max", "short")}
    add("| Instructions | %s | %s | %.1f | %s | %.1f |" % (
        fmt(ins["sample"]), fmt(ins["max"]), ins["max"] / ins["sample"], fmt(ins["short"]),
        ins["short"] / ins["sample"]))
    found = {e: terms[e]["groups"][TEXT_FIND] for e in ("sample", "max")}
    for label, field in (("Reads of the data file", "data_reads"),
                         ("Bytes read from the data file", "data_bytes"),
                         ("`.RP` records read", "rp_records")):
        v = {e: found[e][field] / found[e]["presses"] for e in found}
        add("| %s | %s | %s | %.1f | | |" % (label, fmt(v["sample"], 1), fmt(v["max"], 1),
                                              v["max"] / v["sample"]))
    add("| Data file, bytes | %s | %s | %.1f | %s | %.1f |" % (
        fmt(editions["sample"]["data"]), fmt(editions["max"]["data"]),
        editions["max"]["data"] / editions["sample"]["data"], fmt(editions["short"]["data"]),
        editions["short"]["data"] / editions["sample"]["data"]))
    add("| Instructions per byte of the data file | %.1f | %.1f | %.2f | %.1f | %.2f |" % (
        ins["sample"] / editions["sample"]["data"], ins["max"] / editions["max"]["data"],
        (ins["max"] / editions["max"]["data"]) / (ins["sample"] / editions["sample"]["data"]),
        ins["short"] / editions["short"]["data"],
        (ins["short"] / editions["short"]["data"]) / (ins["sample"] / editions["sample"]["data"])))
    add("")

    # Reads.
    add("### Bytes read from disk per item shown")
    add("")
    add("From the store's ReadCounts during the terminal runs' in-process pass: data bytes plus"
        " 4 per `.RP` record, 2 per `.NP` and 2 per `.KP` record read by the key, against the"
        " stored size of the item the key shows.")
    add("")
    add("| Key | Edition | Read per item | Stored per item | Read / stored | Worst key | Goal <= %.0f |"
        % READ_GOAL)
    add("|---|---|---:|---:|---:|---:|---|")
    reads_ok = {}
    for key in NAVIGATION + [FIND]:
        for name, groups in (("sample", sample_t), ("maximum", max_t)):
            g = groups[key]
            n = g["presses"]
            worst = g["worst_read_ratio"]
            if key == FIND:
                worst = groups["NAME find Enter"]["worst_read_ratio"]
            ok = worst <= READ_GOAL
            reads_ok[key] = reads_ok.get(key, True) and ok
            add("| %s | %s | %s | %s | %.2f | %.2f | %s |" % (
                "NAME find (F6, text, Enter)" if key == FIND else key, name,
                fmt(g["read_bytes"] / n, 1), fmt(g["stored_bytes"] / n, 1),
                g["read_bytes"] / g["stored_bytes"], worst, verdict(ok)))
    add("")

    add("The start-up reads %s bytes on the sample and %s on the maximum: %s stored texts (the"
        " last name, for the closing name-prefix row; item 1 and the first name, for the main"
        " screen's boxes) and the first keyword's `.KP` run for its count (%s and %s"
        " records)." % (
            fmt(terms["sample"]["startup"]["read_bytes"]), fmt(terms["max"]["startup"]["read_bytes"]),
            terms["sample"]["startup"]["data_reads"], fmt(terms["sample"]["startup"]["kp_records"]),
            fmt(terms["max"]["startup"]["kp_records"])))
    add("")

    # Edition build.
    b = cg["build"]
    add("### Building the maximum edition")
    add("")
    add("`%s` against `%s` (%s bytes of source), %d runs of each in turn after one of each not"
        " counted; medians of wall-clock seconds (user+system in brackets), and the median of"
        " the run-by-run ratios." % (b["build_command"], b["cat_command"], fmt(b["size"]),
                                     BUILD_RUNS))
    add("")
    add("| | Wall seconds | | Ratio |")
    add("|---|---:|---|---:|")
    add("| kvmr-edition build | %.3f | (%.3f) | |" % (b["build_wall"], b["build_cpu"]))
    add("| cat | %.4f | (%.4f) | |" % (b["cat_wall"], b["cat_cpu"]))
    add("| build / cat | | | %s (%s to %s) |" % (fmt(b["ratio"]), fmt(b["ratio_min"]),
                                                 fmt(b["ratio_max"])))
    add("")

    # Why goals are missed, from the counts of the same runs.
    def per(groups, key, field):
        return groups[key][field] / groups[key]["presses"]

    def stored(groups, key):
        return per(groups, key, "stored_bytes")

    notes = []
    if not bytes_ok:
        worse = [k for k in NAVIGATION + [FIND]
                 for g in (sample_t, max_t)
                 if g[k]["least_bytes"] and g[k]["terminal_bytes"] / g[k]["least_bytes"] > BYTES_GOAL]
        key = "ITEM F3"
        g = sample_t[key]
        notes.append(
            "Terminal bytes: the console sends more than %.1f times the least update on %s"
            " (it sends only changed cells, never a full repaint). The excess is colour and"
            " attribute sequences: %s bytes of them per %s, where the least needs next to none"
            " (the boxes' text is all green). ncurses ends every refresh by putting the"
            " terminal back to its normal attributes (ESC ( B ESC [ m ESC [ 39;49m ESC [ 37m"
            " ESC [ 40m: colour pair 0, grey on black) and the next refresh sets green again"
            " (ESC [ 32m ESC [ 40m), so a typed letter costs %s bytes where %s would do."
            " Less those sequences, %s on the sample would be %.2f of the least." % (
                BYTES_GOAL, ", ".join(sorted(set(worse))), fmt(g["attribute_bytes"] / g["presses"]),
                key, fmt(per(sample_t, "NAME find typing", "terminal_bytes"), 1),
                fmt(per(sample_t, "NAME find typing", "least_bytes"), 1),
                key, (g["terminal_bytes"] - g["attribute_bytes"]) / g["least_bytes"]))
    def short_ratio(key):
        return cg["short"]["per_key"][key] / cg["sample"]["per_key"][key]

    for key in ("ITEM F3", "NAME F3", "GEO F3"):
        if not instr_ok.get(key, True):
            notes.append(
                "%s: a move reads, expands and lays out one item%s, and nothing it does"
                " depends on the number of items: on 32,767 short items (%s stored bytes"
                " each) it costs %.2f times the sample's. The maximum edition's items are"
                " longer, %s stored bytes per item shown against %s, and their lines fill the"
                " ITEM box; expanding and laying out is linear in the item's length, while"
                " blanking the box (11 x 44 cells) costs the same on both." % (
                    key, " (twice in NAME mode, see the reads)" if key == "NAME F3" else "",
                    fmt(editions["short"]["data"] / editions["short"]["items"]),
                    short_ratio(key), fmt(stored(max_t, key)), fmt(stored(sample_t, key))))
    if not instr_ok.get("KEYWORD F3", True):
        notes.append(
            "KEYWORD F3: each move to a keyword builds its item list from the keyword's whole"
            " `.KP` run, one 2-byte record per read, as the mode is meant to: %s `.KP` records"
            " per key on the maximum edition against %s on the sample, besides an item of %s"
            " stored bytes against %s. The short-items edition has the maximum's lists and"
            " costs %.2f times the sample's." % (
                fmt(per(max_t, "KEYWORD F3", "kp_records")),
                fmt(per(sample_t, "KEYWORD F3", "kp_records")),
                fmt(stored(max_t, "KEYWORD F3")), fmt(stored(sample_t, "KEYWORD F3")),
                short_ratio("KEYWORD F3")))
    if not instr_ok.get("NAME find (F6, text, Enter)", True):
        notes.append(
            "NAME find: the binary search reads and expands the whole stored text of every"
            " name it compares: %s names per find on the maximum edition (its prefix"
            " brackets hold about %s names) against %s on the sample, each %s stored bytes"
            " long against %s. With short items the more probes alone cost %.2f times the"
            " sample's." % (
                fmt(per(max_t, "NAME find Enter", "np_records"), 1),
                fmt(editions["max"]["items"] / editions["max"]["prefixes"]),
                fmt(per(sample_t, "NAME find Enter", "np_records"), 1),
                fmt(max_t["NAME find Enter"]["data_bytes"]
                    / max_t["NAME find Enter"]["data_reads"]),
                fmt(sample_t["NAME find Enter"]["data_bytes"]
                    / sample_t["NAME find Enter"]["data_reads"]),
                sum(cg["short"]["totals"][p] for p in FIND_PARTS)
                / sum(cg["sample"]["totals"][p] for p in FIND_PARTS)))
    if not instr_ok.get("Start-up to the first main screen", True):
        notes.append(
            "Start-up: the carried tables are parsed from their text at opening, in time"
            " linear in their rows, and the maximum edition carries %s keyword, %s geo and"
            " %s name-prefix rows against the sample's %s, %s and %s (the short-items edition"
            " has the maximum's tables and costs %.2f times the sample's); the first main"
            " screen also reads and lays out item 1 (%s stored bytes against %s)." % (
                editions["max"]["keywords"], editions["max"]["geo"], editions["max"]["prefixes"],
                editions["sample"]["keywords"], editions["sample"]["geo"],
                editions["sample"]["prefixes"], short_ratio("start-up"),
                fmt(terms["max"]["startup"]["stored_bytes"]),
                fmt(terms["sample"]["startup"]["stored_bytes"])))
    if not rss_ok:
        notes.append("Resident memory: %.0f%% above the sample's." % (100 * (rss_x / rss_s - 1)))
    if not reads_ok.get("NAME F3", True):
        notes.append(
            "Reads, NAME F3: showing a name reads its item twice, by `readItemAtNamePosition`"
            " for the name and again by `readItem` for the ITEM box, as the mode's steps"
            " prescribe (nothing is cached): %s data reads per key, so always a little over"
            " twice the stored size (plus one `.NP` and up to four `.RP` records)." %
            fmt(per(sample_t, "NAME F3", "data_reads")))
    if not reads_ok.get("KEYWORD F3", True):
        notes.append(
            "Reads, KEYWORD F3: the keyword's whole `.KP` run is read to build its list before"
            " its first item is shown (%s and %s bytes of `.KP` per key on the sample and the"
            " maximum); a short item under a long keyword reads several times its size." % (
                fmt(2 * per(sample_t, "KEYWORD F3", "kp_records")),
                fmt(2 * per(max_t, "KEYWORD F3", "kp_records"))))
    if not reads_ok.get(FIND, True):
        notes.append(
            "Reads, NAME find: every name the search compares is read whole (one `.NP`, one or"
            " two `.RP` records and its stored text), and the item found is read again to be"
            " shown; a find costs its probes, not one item.")
    if notes:
        add("### Goals missed, and why")
        add("")
        for n in notes:
            add("- " + n)
        add("")
    return "\n".join(lines)


def write_section(section):
    path = os.path.join(ROOT, "BENCHMARKS.md")
    text = open(path).read() if os.path.exists(path) else ""
    m = re.search(r"^## Performance\n", text, re.M)
    if m:
        rest = re.search(r"^## ", text[m.end():], re.M)
        end = m.end() + rest.start() if rest else len(text)
        text = text[:m.start()] + section + ("\n" if rest else "") + text[end:]
    else:
        text = (text.rstrip("\n") + "\n\n" if text else "") + section
    with open(path, "w") as f:
        f.write(text.rstrip("\n") + "\n")
    log("wrote the Performance section of " + path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True, help="the sample's tree, with KVMR_BENCH=ON")
    ap.add_argument("--max-build", required=True, help="tree for the maximum edition")
    ap.add_argument("--short-build", required=True,
                    help="tree for an edition of 32,767 items of about the sample's length")
    ap.add_argument("--write", action="store_true", help="rewrite BENCHMARKS.md's section")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    trees = {"max": os.path.abspath(args.max_build), "short": os.path.abspath(args.short_build)}
    sample = os.path.join(ROOT, "editions", "sample")

    max_edition, max_items = prepare_generated_edition(build, trees["max"], [])
    short_edition, _ = prepare_generated_edition(build, trees["short"], ["--text-bytes", "0"])
    editions = {"sample": edition_facts(sample, os.path.join(ROOT, "data")),
                "max": edition_facts(max_edition, max_edition),
                "short": edition_facts(short_edition, short_edition)}
    # The resident set varies by a few pages from run to run: the median of three runs, the
    # editions in turn. The bytes and reads are the same in every run.
    runs = {"sample": [], "max": []}
    for _ in range(TERMINAL_RUNS):
        runs["sample"].append(terminal_run(build, sample))
        runs["max"].append(terminal_run(trees["max"], max_edition))
    terms = {}
    for e, rs in runs.items():
        terms[e] = rs[0]
        rss = [r["terminal"]["max_rss_kib"] for r in rs]
        terms[e]["terminal"]["max_rss_kib"] = statistics.median(rss)
        terms[e]["terminal"]["rss_range"] = (min(rss), max(rss))
    cg = {"sample": callgrind_run(build, sample),
          "max": callgrind_run(trees["max"], max_edition),
          "short": callgrind_run(trees["short"], short_edition)}
    cg["build"] = build_against_cat(build, max_items)

    section = report(machine(), editions, terms, cg, rel(build), rel(trees["max"]),
                     rel(trees["short"]))
    print(section)
    if args.write:
        write_section(section)


if __name__ == "__main__":
    main()
