#!/usr/bin/env python3
"""Measures the browser as a user meets it, side by side with abook, and its own logic per key.

    bench/run_bench.py --build build-bench --max-build build-bench-max \
        --short-build build-bench-short [--rounds N] [--write]

BUILD is a build tree configured with -DKVMR_BENCH=ON for the sample's tables (data/). The
maximum edition is generated with tools/make_max_edition.py and built with kvmr-edition into
MAX_BUILD/edition, and MAX_BUILD is configured and built for its tables; SHORT_BUILD the same
for an edition of as many items, each about the sample's length. Each edition is also written
as an abook address book (bench/abook_book.py). Then:

  - side by side, in rounds, each round the programs in shuffled order: kvmr, abook and the
    floor (kvmr-floor) in a pseudo-terminal of 80x25 (kvmr-bench feel): start-up to the first
    complete screen, key-to-screen time per move, peak resident set, bytes per move; each
    round's runs on one processor drawn at random (kvmr-bench feel --pin-to N), and kvmr, the
    floors and abook once more on the sample, unpinned, to show where the scheduler puts them;
  - once each under strace: write(2) calls per move;
  - once each under callgrind, the real programs in a pseudo-terminal: instructions per move
    of the whole process, as a run of 20 moves less a run of none;
  - the real browser's bytes per key against the least update, and its reads, checked screen
    by screen (kvmr-bench terminal);
  - kvmr-bench keys under callgrind on each of the three editions: the program's own logic
    per key and for the start-up;
  - kvmr-edition build of the maximum edition is timed against cat of its source.

Prints the figures; with --write, puts them into the Performance section of BENCHMARKS.md.
"""
import argparse
import datetime
import glob
import os
import pickle
import platform
import random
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
TEXT_FIND_TEXT = "zebra"  # as kvmr_bench.cpp types it: letters an item could hold, but none does
BYTES_GOAL = 1.2
NAVIGATION_GOAL = 1.2
FIND_GOAL = 1.5
STARTUP_GOAL = 1.2
MEMORY_GOAL = 1.10
READ_GOAL = 2.0
BUILD_RUNS = 10
ROUNDS = 20
MOVES = 20  # timed moves of each kind in one run
# Goals of what a user feels, as ratios.
FLOOR_GOAL = 1.10  # key-to-screen time against the floor's
FLOOR_CPU_GOAL = 1.5  # processor time per move against the floor's
PEER_KEY_GOAL = 0.7  # key-to-screen time against abook's
WRITES_GOAL = 1  # write(2) calls per key
STARTUP_PEER_GOALS = {"sample": 1.0, "max": 0.15}
MEMORY_PEER_GOAL = 1.1  # peak memory against abook's on the sample
# xterm-256color's keys, as the terminal sends them.
F2, F3, F10 = "\x1bOQ", "\x1bOR", "\x1b[21~"
DOWN = "\x1bOB"  # in the application cursor mode that curses programs turn on
READY = "Database profile"  # the main menu's legend: the first complete main screen
LESS = "/usr/bin/less"
SQLITE = "/usr/bin/sqlite3"
GNU_TIME = "/usr/bin/time"
LESS_NOT_FOUND = "Pattern not found"
# How many times sqlite3 scans the table in one statement, so that its timer (milliseconds,
# three decimals) has something to count on the small edition; the time is per scan.
SQLITE_SCANS = {"sample": 200, "max": 5}


STARTED = time.monotonic()


def log(text):
    print("[%4.0f s] %s" % (time.monotonic() - STARTED, text), file=sys.stderr, flush=True)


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
    run(["cmake", "--build", tree, "-j", str(min(8, os.cpu_count() or 2))], stdout=subprocess.DEVNULL)
    return edition, items


def edition_facts(edition, tables):
    rp = os.path.getsize(os.path.join(edition, "KVMR.RP"))
    keywords, geo, prefixes = (int(n) for n in open(os.path.join(tables, "counts.txt")).read().split())
    return {"items": rp // 4, "data": os.path.getsize(os.path.join(edition, "KVMR.CDB")),
            "keywords": keywords, "geo": geo, "prefixes": prefixes}


# --- Measurements -------------------------------------------------------------------------


def terminal_run(build, edition):
    cmd = [os.path.join(build, "bench", "kvmr-bench"), "terminal", edition, "--",
           os.path.join(build, "kvmr"), "-C", edition]
    out = run(cmd, stdout=subprocess.PIPE, text=True).stdout
    records = parse_records(out)
    shown = "%s terminal %s -- %s -C %s" % (rel(cmd[0]), rel(edition),
                                            rel(os.path.join(build, "kvmr")), rel(edition))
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


# --- Side by side: what a user feels --------------------------------------------------------


def text_dump(build, edition, tables, out_dir):
    """`kvmr-edition dump --format text` of the edition, for less; made again when the edition
    changes."""
    os.makedirs(out_dir, exist_ok=True)
    dump = os.path.join(out_dir, "dump.txt")
    tool = os.path.join(build, "kvmr-edition")
    if newer(dump, os.path.join(edition, "KVMR.CDB"), tool):
        with open(dump, "w") as f:
            run([tool, "dump", edition, "--format", "text", "--tables", tables], stdout=f)
    return dump


def abook_book(build, edition, tables, out_dir):
    """The edition as an abook address book in OUT_DIR, written again when the edition changes."""
    os.makedirs(out_dir, exist_ok=True)
    book = os.path.join(out_dir, "addressbook")
    converter = os.path.join(ROOT, "bench", "abook_book.py")
    if newer(book, os.path.join(edition, "KVMR.CDB"), converter):
        dump = os.path.join(out_dir, "dump.json")
        with open(dump, "w") as f:
            run([os.path.join(build, "kvmr-edition"), "dump", edition, "--format", "json",
                 "--tables", tables], stdout=f)
        run([sys.executable, converter, dump, book])
        os.remove(dump)
    with open(book) as f:
        first = next(line[5:].strip() for line in f if line.startswith("name="))
    return book, first


class Peer:
    """One program of the side-by-side runs on one edition: how to start it and what to press."""

    def __init__(self, name, command, ready, presses, quit, date=False, fresh=None, env=None):
        self.name, self.command, self.ready = name, command, ready
        self.presses, self.quit, self.date, self.fresh = presses, quit, date, fresh
        self.env = env or {}  # set (None: taken away) in the program's environment

    def feel_args(self, bench, settle=None, timeout=None, ready_settle=None, presses=None,
                  quit=None, pin=None, record=None):
        args = [bench, "feel", "--ready", self.ready]
        if self.date:
            args.append("--date")
        if record:
            args += ["--record", record]
        if pin is not None:
            args += ["--pin-to", str(pin)]
        if timeout:
            args += ["--timeout", str(timeout)]
        if ready_settle:
            args += ["--ready-settle", str(ready_settle)]
        for p in self.presses if presses is None else presses:
            group, keys, count = p[:3]
            wait = p[3] if len(p) > 3 else settle
            if wait:
                args += ["--settle", str(wait)]
            if len(p) > 4 and p[4]:
                args.append("--bell")  # holds for the presses after it
            if len(p) > 5 and p[5]:
                args += ["--until", p[5]]  # likewise
            args += ["--press", group, keys, str(count)]
        for k in self.quit if quit is None else quit:
            args += ["--quit", k]
        return args + ["--"]

    def prepared(self, tmp, env):
        """The command, with a fresh copy of abook's book in TMP (its HOME in ENV)."""
        command = list(self.command)
        for k, v in self.env.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        if self.fresh:  # abook rewrites its book when it quits: each run a copy of its own
            copy = os.path.join(tmp, "addressbook")
            shutil.copyfile(self.fresh, copy)
            command = [copy if c == self.fresh else c for c in command]
            env["HOME"] = tmp
        return command

    def run(self, bench, wrap=(), **kw):
        """One run in a pseudo-terminal: its start-up, its presses by group and its memory."""
        with tempfile.TemporaryDirectory(prefix="kvmr-feel-") as tmp:
            env = dict(os.environ)
            command = self.prepared(tmp, env)
            cmd = self.feel_args(bench, **kw) + [w.replace("TMP", tmp) for w in wrap] + command
            if wrap:
                log("$ " + " ".join(cmd))
            out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 env=env, errors="replace")
            result = self.parse(out.stdout, out.returncode, out.stderr)
            copy = os.path.join(tmp, "addressbook")
            if self.fresh and os.path.exists(copy):
                result["extra"]["rewritten"] = os.path.getsize(copy)
            for w in wrap:
                if "TMP" in w:  # the file the wrapper writes, named as is or after an option's =
                    path = w.replace("TMP", tmp).split("=", 1)[-1]
                    result["extra"]["files"] = sorted(glob.glob(path + "*"))
                    result["extra"]["texts"] = [open(f, errors="replace").read()
                                                for f in result["extra"]["files"]]
            return result

    def parse(self, stdout, returncode, stderr):
        """A run's figures from the driver's lines."""
        result = {"startup": None, "groups": {}, "order": [], "extra": {}}
        for r in parse_records(stdout):
            if r["kind"] == "startup":
                result["startup"] = {k: num(v) for k, v in r.items() if k != "kind"}
            elif r["kind"] == "press":
                result["order"].append(r["group"])
                result["groups"].setdefault(r["group"], []).append(
                    {k: num(v) for k, v in r.items() if k not in ("kind", "group")})
            elif r["kind"] == "memory":
                result["memory"] = {k: num(v) for k, v in r.items() if k != "kind"}
            elif r["kind"] == "mapped" and not r["file"].startswith("/dev/"):
                result.setdefault("mapped", {})[r["file"]] = num(r["rss_kib"])
        unanswered = [g for g, ps_ in result["groups"].items() for p in ps_ if not p["answered"]]
        status = re.search(r"^exit\tstatus=(-?\d+)", stdout, re.M)
        if returncode != 0 or unanswered or result["startup"] is None:
            why = []
            if result["startup"] is None:
                why.append("no first screen")
            if unanswered:
                why.append("no answer to %s" % ", ".join(sorted(set(unanswered))))
            why.append("exit status %s" % (status.group(1) if status else "unknown"))
            if returncode != 0 and not status:
                why.append("driver status %d" % returncode)
            last = (stderr.strip().splitlines() or [""])[-1]
            if last:
                why.append("stderr: " + last[:120])
            result["failed"] = "; ".join(why)
            log("  %s failed: %s" % (self.name, result["failed"]))
        return result

    def run_sure(self, bench, **kw):
        """A run that the figures cannot do without: tried up to three times."""
        for attempt in range(3):
            r = self.run(bench, **kw)
            if "failed" not in r:
                return r
        sys.exit("run_bench: %s failed three times: %s" % (self.name, r["failed"]))

    def shown_command(self):
        return " ".join([rel(c) if c.startswith(ROOT) else c for c in self.command])


def run_pair(bench, first, second, pin, **kw):
    """FIRST and SECOND side by side on processor PIN (kvmr-bench pair), their keys alternated:
    each one's figures, as Peer.run gives them."""
    with tempfile.TemporaryDirectory(prefix="kvmr-pair-") as tmp:
        env = dict(os.environ)
        cmd = (first.feel_args(bench, pin=pin, **kw) + first.prepared(tmp, env) + ["--vs"]
               + second.feel_args(bench, **kw)[2:] + second.prepared(tmp, env))
        cmd[1] = "pair"
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=env, errors="replace")
        lines = {"a": [], "b": []}
        for line in out.stdout.splitlines():
            tag = line.rsplit("\tprogram=", 1)
            if len(tag) == 2 and tag[1] in lines:
                lines[tag[1]].append(tag[0])
        return tuple(p.parse("\n".join(lines[t]), out.returncode, out.stderr)
                     for p, t in ((first, "a"), (second, "b")))


LESS_ENV = {"LESSHISTFILE": "-", "LESS": None, "LESSOPEN": None, "LESSCLOSE": None}


def less_peer(dump, presses):
    """less on an edition's text dump, with its defaults but -i: a find ignores case where the
    text has no capitals, as kvmr's does."""
    return Peer("less", [LESS, "-i", dump], "item 1:", presses, ["q"], env=LESS_ENV)


KVMR_PRESSES = [("-", F2, 1), ("ITEM F3", F3, MOVES)]
FLOOR_PRESSES = [("-", "x", 1), ("key", "x", MOVES)]


def kvmr_peer(tree, edition):
    return Peer("kvmr", [os.path.join(tree, "kvmr"), "-C", edition], READY, KVMR_PRESSES,
                [F10, F10])


def current_sample(build):
    """The sample edition as made today: its files with today's date, so that the browser
    shows no age notice on the real clock and no program runs with a preloaded one."""
    out = os.path.join(build, "sample-today")
    os.makedirs(out, exist_ok=True)
    sample = os.path.join(ROOT, "editions", "sample")
    for name in os.listdir(sample):
        if name != "date.txt" and newer(os.path.join(out, name), os.path.join(sample, name)):
            shutil.copyfile(os.path.join(sample, name), os.path.join(out, name))
    with open(os.path.join(out, "date.txt"), "w") as f:
        f.write(datetime.date.today().isoformat() + "\n")
    return out


def floor_recording(bench, kvmr, out):
    """What kvmr writes for its start-up and for each key of KVMR_PRESSES, in OUT, for the
    floor to write back."""
    r = kvmr.run_sure(bench, record=out)
    log("  recorded kvmr's bytes into %s: start-up %d, keys %d" % (
        rel(out), r["startup"]["bytes"], sum(p["bytes"] for g in r["groups"].values() for p in g)))
    return out


def peers(build, trees, editions, books, recordings, dumps):
    """kvmr, abook, less and the floor on the sample ("sample") and the maximum ("max")."""
    out = {}
    for e in ("sample", "max"):
        tree = build if e == "sample" else trees["max"]
        out[("kvmr", e)] = kvmr_peer(tree, editions[e])
        book, first = books[e]
        out[("abook", e)] = Peer(
            "abook", ["/usr/bin/abook", "--config", "/dev/null", "--datafile", book], first[:20],
            [("list down", DOWN, MOVES), ("-", "\r", 1), ("view next", "j", MOVES)], ["q", "q"],
            fresh=book)
        # less: to the first item's line once (a search for the lines that begin an item),
        # then n to the next one.
        out[("less", e)] = less_peer(dumps[e], [("-", "/^item \r", 1), ("less next", "n", MOVES)])
        out[("floor", e)] = Peer("floor", [os.path.join(build, "bench", "kvmr-floor"),
                                           recordings[e]], READY, FLOOR_PRESSES, ["q"])
    return out


def find_presses():
    """ITEM mode's find in any text, for a text that no item holds: it ends with a beep."""
    return ([("-", F2, 1), ("-", "/", 1)] + [("-", c, 1) for c in TEXT_FIND_TEXT]
            + [("find", "\r", 1, None, True)])


def less_find_presses():
    """less's find of the same text: it ends when less says that it is nowhere."""
    return [("-", "/" + TEXT_FIND_TEXT, 1), ("find", "\r", 1, None, False, LESS_NOT_FOUND)]


def sqlite_database(bench, edition, out_dir):
    """The edition's expanded texts (kvmr-bench texts), one row each, in a database of
    sqlite3's; made again when the edition changes."""
    os.makedirs(out_dir, exist_ok=True)
    db = os.path.join(out_dir, "items.db")
    if newer(db, os.path.join(edition, "KVMR.CDB"), bench):
        data = run([bench, "texts", edition], stdout=subprocess.PIPE).stdout
        rows, at = [], 0
        while at < len(data):
            n = int.from_bytes(data[at:at + 4], "little")
            rows.append((len(rows) + 1, data[at + 4:at + 4 + n].decode("latin-1")))
            at += 4 + n
        if os.path.exists(db):
            os.remove(db)
        import sqlite3
        con = sqlite3.connect(db)
        con.execute("CREATE TABLE items(number INTEGER PRIMARY KEY, text TEXT)")
        con.executemany("INSERT INTO items VALUES (?, ?)", rows)
        con.commit()
        con.close()
    return db


def sqlite_statement(e):
    return ("WITH RECURSIVE scans(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM scans WHERE n < %d)"
            " SELECT count(*) FROM scans, items WHERE text LIKE '%%%s%%';"
            % (SQLITE_SCANS[e], TEXT_FIND_TEXT))


def sqlite_find(db, e):
    """One sqlite3 process: the statement's time as its timer gives it, per scan of the table
    (the database is in the system's file cache, as kvmr's files are)."""
    out = subprocess.run([SQLITE, "-batch", db], input=".timer on\n" + sqlite_statement(e) + "\n",
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    m = re.search(r"Run Time: real ([0-9.]+)", out.stdout + out.stderr)
    found = out.stdout.strip().splitlines()[:1]
    if out.returncode != 0 or not m or found != ["0"]:
        return {"failed": "sqlite3 status %d: %s" % (out.returncode, (out.stdout + out.stderr)[-200:])}
    return {"seconds": float(m.group(1)) / SQLITE_SCANS[e]}


def find_is_there(bench, kvmr):
    """True when `/` in ITEM mode changes the screen: the find in any text is in the browser."""
    r = kvmr.run_sure(bench, presses=[("-", F2, 1), ("probe", "/", 1)], quit=["\r", F10, F10],
                      timeout=2)
    return r["groups"]["probe"][0]["changed"] == 1


def placed_peers(ps):
    """The unpinned runs of each round, by PLACED's names, with the group of their keys."""
    floor = ps[("floor", "sample")]
    three = Peer("floor", floor.command + ["3", "500"], floor.ready, floor.presses, floor.quit)
    return {PLACED[0]: (ps[("kvmr", "sample")], KEY_GROUPS["kvmr"]),
            PLACED[1]: (floor, KEY_GROUPS["floor"]), PLACED[2]: (three, KEY_GROUPS["floor"]),
            PLACED[3]: (ps[("abook", "sample")], PEER_KEYS[0][0])}


def side_by_side(bench, ps, rounds, find, dbs):
    """ROUNDS rounds, each with every program once, in shuffled order, and each round on one
    processor drawn at random: every run is put there with the driver once its first screen is
    there. Then kvmr, the floors and abook once more on the sample, not pinned, to show where the
    scheduler puts them. A round in which a run
    fails (no first screen, a key without answer, a status other than 0) is left out of every
    figure, and its causes are kept: the other rounds stand."""
    runs = {k: [] for k in ps}
    finds = {(p, e): [] for p in ("kvmr", "less", "sqlite3") for e in ("sample", "max")} if find else {}
    placed = placed_peers(ps)
    placement = {p: [] for p in PLACED}
    jobs = list(ps) + [("find",) + k for k in finds] + [("placement", p) for p in placement]
    failed = []
    log("$ %d rounds of %s, shuffled in each round" % (rounds, ", ".join(" ".join(j) for j in jobs)))
    processors = sorted(os.sched_getaffinity(0))
    for n in range(rounds):
        random.shuffle(jobs)
        pin = random.choice(processors)
        got = {}
        for job in jobs:
            if job[0] == "find":
                program, e = job[1], job[2]
                if program == "kvmr":
                    r = ps[("kvmr", e)].run(bench, presses=find_presses(), timeout=60, pin=pin)
                elif program == "less":
                    r = less_peer(ps[("less", e)].command[-1], less_find_presses()).run(
                        bench, timeout=60, pin=pin)
                else:
                    r = sqlite_find(dbs[e], e)
            elif job[0] == "placement":
                r = placed[job[1]][0].run(bench)
            elif job[0] == "floor":
                continue  # side by side with kvmr's
            elif job[0] == "kvmr":
                # kvmr and the floor as a pair, their keys alternated, each first in turn.
                e = job[1]
                pair = (ps[job], ps[("floor", e)])
                first, second = pair if n % 2 == 0 else pair[::-1]
                a, b = run_pair(bench, first, second, pin)
                got[job], got[("floor", e)] = (a, b) if n % 2 == 0 else (b, a)
                continue
            else:
                r = ps[job].run(bench, pin=pin)
            got[job] = r
        causes = ["%s: %s" % (" ".join(j), r["failed"]) for j, r in got.items() if "failed" in r]
        if causes:
            failed.append({"round": n + 1, "causes": causes})
            log("  round %d of %d left out: %s" % (n + 1, rounds, "; ".join(causes)))
            continue
        for job, r in got.items():
            if job[0] == "find":
                finds[job[1:]].append(r)
            elif job[0] == "placement":
                placement[job[1]].append(r)
            else:
                runs[job].append(r)
        log("  round %d of %d done, on processor %d" % (n + 1, rounds, pin))
    if not any(runs.values()) or not runs[next(iter(runs))]:
        sys.exit("run_bench: every round failed: %s" % failed)
    return runs, finds, failed, {p: (placement[p], placed[p][1]) for p in PLACED}


def placement_figures(placement):
    """Per program, not pinned: each run's share of timed keys answered on the driver's
    processor and its median key-to-screen time; and every timed key's time and processor
    time, by where it was answered."""
    out = {}
    for name, (rs, group) in placement.items():
        presses = [p for r in rs for p in r["groups"][group]]
        g = {"share": [statistics.mean(p["same_processor"] == 1 for p in r["groups"][group])
                       for r in rs],
             "seconds": per_run(rs, group)}
        for where, same in (("same", 1), ("other", 0)):
            ps_ = [p for p in presses if p["same_processor"] == same]
            g[where] = {"keys": len(ps_),
                        "seconds": statistics.median(p["seconds"] for p in ps_) if ps_ else None,
                        "cpu": statistics.median(p["cpu_seconds"] for p in ps_) if ps_ else None}
        out[name] = g
    return out


def spread(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def per_run(runs, group, field="seconds"):
    """Each run's median over its presses of GROUP."""
    return [statistics.median(p[field] for p in r["groups"][group]) for r in runs]


def write_counts(bench, peer):
    """write(2) calls to the terminal, and system calls of any kind, per press of each group
    and before the first key ("start-up"), from one run under strace: the calls after a
    successful read of the terminal belong to the key that read brought, until the program
    has written and reads again."""
    r = peer.run_sure(bench, wrap=[shutil.which("strace"), "-o", "TMP/strace", "-s", "0", "-y"],
                      settle=0.2, timeout=30, ready_settle=0.3)
    segments = [[0, 0]]  # writes, system calls
    last_was_write = True
    # With -y each descriptor comes with its path: the terminal is read through a copy of
    # its descriptor too.
    call = re.compile(r"^(\w+)\((?:(\d+)(?:<([^>]*)>)?)?.*\)\s+= (-?\d+)")
    for line in r["extra"]["texts"][0].splitlines():
        m = call.match(line)
        if not m:
            continue
        name, fd, path, result = m.group(1), int(m.group(2) or -1), m.group(3), int(m.group(4))
        tty = path.startswith(("/dev/pts/", "/dev/tty")) if path is not None else 0 <= fd <= 2
        terminal = tty and result > 0
        if name == "read" and terminal:
            if last_was_write:
                segments.append([0, 0])
            last_was_write = False
        elif name == "write" and terminal:
            segments[-1][0] += 1
            last_was_write = True
        segments[-1][1] += 1
    if len(segments) < len(r["order"]) + 1:
        sys.exit("run_bench: strace of %s saw %d keys, %d were sent" % (
            peer.name, len(segments) - 1, len(r["order"])))
    counts = {"start-up": [segments[0]]}
    for group, n in zip(r["order"], segments[1:]):
        counts.setdefault(group, []).append(n)
    return {g: statistics.mean(n[0] for n in v) for g, v in counts.items()} | {
        g + " calls": statistics.mean(n[1] for n in v) for g, v in counts.items()}


PARTS = [("the program's binary", None), ("curses and terminfo", ("libncurses", "libtinfo")),
         ("the C library", ("libc.so", "libm.so")), ("the C++ library", ("libstdc++", "libgcc_s")),
         ("the loader and the rest", ())]


def part_of(obj, program):
    if os.path.basename(obj) == os.path.basename(program):
        return PARTS[0][0]
    for name, prefixes in PARTS[1:-1]:
        if os.path.basename(obj).startswith(prefixes):
            return name
    return PARTS[-1][0]


def self_cost_by_part(text, program):
    """A callgrind dump's instructions spent in each part of the process (self cost by object)."""
    names = {}
    current = None
    skip_next = False
    out = {}
    for line in text.splitlines():
        if skip_next:
            skip_next = False
            continue
        if line.startswith(("ob=", "cob=")):  # a name is given once, in either
            m = re.match(r"c?ob=(?:\((\d+)\))?\s*(.*)", line)
            if m.group(2):
                names[m.group(1)] = m.group(2)
            if line.startswith("ob="):
                current = part_of(m.group(2) or names.get(m.group(1), ""), program)
        elif line.startswith("calls="):
            skip_next = True  # the call's inclusive cost, counted where it was spent
        elif line[:1].isdigit() or line[:1] in "+-*":
            fields = line.split()
            if len(fields) >= 2 and current is not None:
                out[current] = out.get(current, 0) + int(fields[1])
    return out


def allocations(text):
    """A callgrind dump's calls of malloc, from wherever they came."""
    names, target, count = {}, None, 0
    for line in text.splitlines():
        if line.startswith(("fn=", "cfn=")):  # a name is given once, then its number alone
            m = re.match(r"c?fn=(?:\((\d+)\))?\s*(.*)", line)
            if m.group(2):
                names[m.group(1)] = m.group(2)
            target = (m.group(2) or names.get(m.group(1), "")) if line.startswith("cfn=") else None
        elif line.startswith("calls=") and target == "malloc":
            count += int(line.split()[0][6:])
    return count


def whole_instructions(bench, peer, setup, group, key, moves, quit=None):
    """Instructions of the whole process under callgrind, the real program in a pseudo-
    terminal: a run of SETUP alone, and per move a run of SETUP and MOVES keys less that run."""
    totals = []
    for n in (0, moves):
        r = peer.run_sure(bench, wrap=[shutil.which("valgrind"), "--tool=callgrind",
                                  "--callgrind-out-file=TMP/callgrind.out"],
                     presses=setup + ([(group, key, n)] if n else []), quit=quit, settle=0.2,
                     timeout=180, ready_settle=1.0)
        parts = {}
        for t in r["extra"]["texts"]:
            for k, v in self_cost_by_part(t, peer.command[0]).items():
                parts[k] = parts.get(k, 0) + v
        totals.append((sum(int(m.group(1)) for t in r["extra"]["texts"]
                           for m in [re.search(r"^summary: (\d+)", t, re.M)] if m), parts,
                       sum(allocations(t) for t in r["extra"]["texts"])))
    (none, none_parts, none_allocs), (some, some_parts, some_allocs) = totals
    return {"none": none, "per_move": (some - none) / moves,
            "allocations_per_move": (some_allocs - none_allocs) / moves,
            "parts_per_move": {k: (some_parts.get(k, 0) - none_parts.get(k, 0)) / moves
                               for k, _ in PARTS},
            "parts_none": {k: none_parts.get(k, 0) for k, _ in PARTS}}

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


TOOL_SIZES = (1000, 4000, 16000, 32000)
TOOL_ROUNDS = 3
TOOL_COMMANDS = ("import", "build", "dump", "dump --find", "query", "merge", "print")
LINEAR_SLACK = 1.25  # a doubling of the contacts may cost this much more than twice


def spawn_measured(cmd):
    """Wall seconds and peak resident KiB of one run. The peak is GNU time's (wait4's
    ru_maxrss of its child): a child spawned from this process would count the memory it
    shared with it before its exec."""
    with tempfile.NamedTemporaryFile(prefix="kvmr-time-", mode="r") as said, \
            tempfile.NamedTemporaryFile(prefix="kvmr-stderr-", mode="r") as err:
        actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 2, err.name, os.O_WRONLY, 0)]
        timed = [GNU_TIME, "-f", "%M", "-o", said.name] + cmd
        start = time.monotonic()
        pid = os.posix_spawnp(timed[0], timed, os.environ, file_actions=actions)
        _, status, _ = os.wait4(pid, 0)
        wall = time.monotonic() - start
        text = said.read()
        status = os.waitstatus_to_exitcode(status)
        err.seek(0)
        said_err = err.read()[-400:]
    if status not in (0, 1) or "nothing written" in said_err or "cannot read" in said_err:
        log("  %s: status %d: %s" % (" ".join(cmd), status, said_err.strip()))
    kib = re.findall(r"^(\d+)$", text, re.M)
    return wall, int(kib[-1]) if kib else -1, status


def tool_books(build, max_edition, out_dir):
    """vCard books of TOOL_SIZES contacts: the first cards of the maximum edition's export."""
    os.makedirs(out_dir, exist_ok=True)
    whole = os.path.join(out_dir, "all.vcf")
    tool = os.path.join(build, "kvmr-edition")
    if newer(whole, os.path.join(max_edition, "KVMR.CDB"), tool):
        with open(whole, "wb") as f:
            run([tool, "dump", max_edition, "--format", "vcard"], stdout=f)
    text = open(whole, "rb").read()
    cards = text.split(b"BEGIN:VCARD")[1:]
    books = {}
    for n in TOOL_SIZES:
        path = os.path.join(out_dir, "%d.vcf" % n)
        if newer(path, whole):
            with open(path, "wb") as f:
                f.write(b"".join(b"BEGIN:VCARD" + c for c in cards[:n]))
        books[n] = path
    return books


def tool_figures(build, max_edition, out_dir):
    """Each tool command at each size, beside abook's --convert of the same book, in rounds:
    in each round and size abook first, then the commands in turn; wall seconds and peak
    memory, medians over the rounds, and each ratio the median of the rounds' ratios."""
    tool = os.path.join(build, "kvmr-edition")
    books = tool_books(build, max_edition, out_dir)
    got = {n: {c: [] for c in ("abook",) + TOOL_COMMANDS} for n in TOOL_SIZES}
    log("$ the edition tool at %s contacts, %d rounds, beside abook --convert" % (
        ", ".join(map(str, TOOL_SIZES)), TOOL_ROUNDS))
    for r in range(TOOL_ROUNDS):
        for n in TOOL_SIZES:
            with tempfile.TemporaryDirectory(prefix="kvmr-tool-") as tmp:
                book = books[n]
                source = os.path.join(tmp, "items.txt")
                edition = os.path.join(tmp, "edition")
                merged = os.path.join(tmp, "merged.txt")
                commands = {
                    "abook": ["/usr/bin/abook", "--convert", "--informat", "vcard", "--infile",
                              book, "--outformat", "abook", "--outfile",
                              os.path.join(tmp, "abook")],
                    "import": [tool, "import", book, "--out", source],
                    "build": [tool, "build", source, "--out", edition],
                    "dump": [tool, "dump", edition, "--format", "text"],
                    "dump --find": [tool, "dump", edition, "--find", TEXT_FIND_TEXT],
                    "query": [tool, "query", edition, TEXT_FIND_TEXT],
                    "merge": [tool, "merge", merged, book],
                    "print": [tool, "print", edition, "--directory", "--out",
                              os.path.join(tmp, "directory.pdf")],
                }
                for name in ("abook",) + TOOL_COMMANDS:
                    if name == "merge":
                        shutil.copyfile(source, merged)
                    wall, kib, status = spawn_measured(commands[name])
                    if status != 0 and name not in ("dump --find", "query"):
                        wall, kib, status = spawn_measured(commands[name])  # once more
                    # A find of a text no item holds ends in status 1, as grep's does.
                    wanted = (0, 1) if name in ("dump --find", "query") else (0,)
                    if status not in wanted:
                        # The larger books are left out from here on, and why is told.
                        why = "`%s` ended with status %d" % (name, status)
                        log("  %d contacts and more left out: %s" % (n, why))
                        return tool_result(got, books, commands, tmp, n, why)
                    got[n][name].append({"seconds": wall, "kib": kib})
        log("  tool round %d of %d done" % (r + 1, TOOL_ROUNDS))
    return tool_result(got, books, commands, tmp)


def tool_result(got, books, commands, tmp, failed_at=None, why=""):
    """The runs of the sizes before FAILED_AT (all when None), and the commands as shown."""
    sizes = [n for n in TOOL_SIZES if failed_at is None or n < failed_at]
    shown = {name: " ".join(rel(c) if c.startswith(ROOT) else c for c in cmd)
             .replace(books[TOOL_SIZES[-1]], "BOOK").replace(tmp, "TMP")
             for name, cmd in commands.items()}
    for n in TOOL_SIZES:
        shown = {k: v.replace(rel(books[n]), "BOOK") for k, v in shown.items()}
    return {"runs": {n: got[n] for n in sizes}, "sizes": sizes, "commands": shown,
            "left_out": (failed_at, why) if failed_at else None}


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
    def version(package):
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                              stdout=subprocess.PIPE, text=True).stdout.strip()
    abook = version("abook")
    return {"nproc": os.cpu_count(), "model": model, "kernel": platform.release(), "abook": abook,
            "less": version("less"), "sqlite": version("sqlite3"),
            "cxx": cxx.splitlines()[0] if cxx else "unknown",
            "commit": commit + (" with changes" if dirty else ""),
            "date": datetime.date.today().isoformat()}


def verdict(ok):
    return "met" if ok else "**missed**"


def fmt(n, digits=0):
    return "{:,.{}f}".format(n, digits)


def report(m, editions, terms, cg, build, max_build, short_build, feel):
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
    add("- abook's books: bench/abook_book.py from `kvmr-edition dump DIR --format json`, one"
        " entry per item in stored order: the name; the address block's first two lines as"
        " address and address2, its \"CITY, ST ZIP\" line as city, state and zip, a country as"
        " country and its other lines as notes; up to four telephone numbers as phone,"
        " workphone, fax and mobile; the keywords as groups. The sample's book is %s bytes and"
        " holds every line of every item; the maximum's is %s bytes, and abook keeps 80"
        " characters of a field, so of each item's long text (in notes) it holds the first 80:"
        " the book it writes back when it quits is %s bytes." % (
            fmt(feel["book_sizes"]["sample"][0]), fmt(feel["book_sizes"]["max"][0]),
            fmt(feel["book_sizes"]["max"][1])))
    add("")
    feel_notes = report_feel(lines, m, feel["f"], feel["finds"], feel["writes"], feel["whole"],
                             feel["find_there"], feel["peers"], feel["rounds"], cg, feel)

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
    add("### Instructions per key: the program's own logic")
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
        " from what the length of an item costs, so the growth goals are judged on it: on the"
        " maximum edition a key shows an item five times as long." % (
            fmt(editions["short"]["items"]), editions["short"]["keywords"],
            editions["short"]["geo"], editions["short"]["prefixes"],
            fmt(editions["short"]["data"] / editions["short"]["items"]),
            fmt(editions["sample"]["data"] / editions["sample"]["items"]),
            fmt(editions["max"]["data"] / editions["max"]["items"])))
    add("")
    add("| Key | Sample | Maximum | Maximum / sample | Short items | Short / sample | Goal | |")
    add("|---|---:|---:|---:|---:|---:|---:|---|")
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
        ratio = short / s
        if goal is not None:
            instr_ok[label] = ratio <= goal
        add("| %s | %s | %s | %.2f | %s | %.2f | %s | %s |" % (
            label, fmt(s), fmt(x), x / s, fmt(short), ratio, ("<= %.1f" % goal) if goal else "",
            verdict(ratio <= goal) if goal else ""))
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

    notes = list(feel_notes)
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
                " depends on the number of items; expanding and laying out is linear in the"
                " item's length. The short items are longer than the sample's, %s stored bytes"
                " on average against %s (%.2f times), and a move on them costs %.2f times the"
                " sample's; on the maximum edition, %s stored bytes per item shown against %s,"
                " %.2f times." % (
                    key, " (twice in NAME mode, see the reads)" if key == "NAME F3" else "",
                    fmt(m["stored"]["short"]), fmt(m["stored"]["sample"]),
                    m["stored"]["short"] / m["stored"]["sample"], short_ratio(key),
                    fmt(stored(max_t, key)), fmt(stored(sample_t, key)),
                    cg["max"]["per_key"][key] / cg["sample"]["per_key"][key]))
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
    if not reads_ok.get("NAME F3", True):
        notes.append(
            "Reads, NAME F3: showing a name reads its item twice, by `readItemAtNamePosition`"
            " for the name and again by `readItem` for the ITEM box, as the mode's steps"
            " prescribe (no text is kept): %s data reads per key, so always a little over"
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
    if feel.get("tool"):
        report_tool(lines, feel["tool"], feel["finds"])
    if notes:
        add("### Goals missed, and why")
        add("")
        for n in notes:
            add("- " + n)
        add("")
    return "\n".join(lines)


# --- Side by side: the tables -------------------------------------------------------------

KEY_GROUPS = {"kvmr": "ITEM F3", "floor": "key", "less": "less next"}
# Run once more in each round on the sample, not pinned: kvmr, the floor, the floor with its
# start-up in as many writes as kvmr's, each after some work, and abook (its list's down arrow).
PLACED = ("kvmr", "floor", "floor, start-up in three writes", "abook, list down arrow")
PEER_KEYS = [("list down", "abook's list, down arrow"), ("view next", "abook's entry view, next (j)")]
EDITION_NAMES = {"sample": "sample (539)", "max": "maximum (32,767)"}


def ms(v):
    return "%.2f" % (v * 1000) if v < 0.1 else "%.0f" % (v * 1000)


def ms3(v):
    return "%.3f" % (v * 1000)


def spread_text(values, show=ms):
    sp = spread(values)
    return "%s (%s to %s)" % (show(sp["median"]), show(sp["min"]), show(sp["max"]))


def ratio_text(a, b):
    """The median of round-by-round ratios, and their range."""
    rs = [x / y for x, y in zip(a, b)]
    sp = spread(rs)
    return "%.2f (%.2f to %.2f)" % (sp["median"], sp["min"], sp["max"]), sp["median"]


def side_by_side_figures(runs):
    """Per program and edition, one value per round of each figure."""
    f = {}
    for (name, e), rs in runs.items():
        g = {"startup": [r["startup"]["seconds"] for r in rs],
             "startup bytes": [r["startup"]["bytes"] for r in rs],
             "memory": [r["memory"]["vmhwm_kib"] for r in rs],
             "anon": [r["memory"]["rss_anon_kib"] for r in rs],
             "file": [r["memory"]["rss_file_kib"] for r in rs],
             "mapped": rs[0].get("mapped", {})}
        groups = [KEY_GROUPS[name]] if name in KEY_GROUPS else [k for k, _ in PEER_KEYS]
        for group in groups:
            g[group] = per_run(rs, group)
            g[group + " bytes"] = per_run(rs, group, "bytes")
            if all(p.get("cpu_seconds", -1) >= 0 for r in rs for p in r["groups"][group]):
                g[group + " cpu"] = per_run(rs, group, "cpu_seconds")
        f[(name, e)] = g
    return f


def report_reads(lines, f, finds, find_there, feel):
    """What the store's rearranged reads bought, from this run's figures beside those of the
    run before them (BENCHMARKS.md of 2026-12-22, commit dcf14b8)."""
    add = lines.append
    terms, writes = feel["terms"], feel["writes"]
    add("### What the rearranged reads bought")
    add("")
    add("The reads are arranged differently from the steps as written only where no screen, no"
        " error and no capacity changes; each change, and what it bought:")
    add("")
    per = {e: {k: terms[e]["groups"]["ITEM F3"][k] / terms[e]["groups"]["ITEM F3"]["presses"]
               for k in ("data_reads", "rp_reads", "rp_records")} for e in ("sample", "max")}
    add("- *The record pointers of nearby items are kept* (a window of 64 `.RP` records around"
        " the items walked through; a jump reads only the two records the item needs). The"
        " files of an open edition never change in place (the tool replaces them by renaming),"
        " so what is kept is what the file holds. An ITEM F3 now makes %.2f reads of the data"
        " file and %.3f of the `.RP` file on the sample, %.2f and %.3f on the maximum (before:"
        " one of each per move), and kvmr's system calls per move are %.1f and %.1f (before:"
        " 5.0: poll, read, two preads, write)." % (
            per["sample"]["data_reads"], per["sample"]["rp_reads"], per["max"]["data_reads"],
            per["max"]["rp_reads"], writes[("kvmr", "sample")]["ITEM F3 calls"],
            writes[("kvmr", "max")]["ITEM F3 calls"]))
    if find_there:
        kt = statistics.median(r["groups"]["find"][0]["seconds"] for r in finds[("kvmr", "max")])
        add("- *The find in any text reads runs of items into one buffer and looks through them"
            " as one* (up to 32 KiB or 1,024 items with one read of the data file, expanded"
            " through a table of whole folded pairs, a byte the text does not hold after each"
            " item, sixteen places compared at once; each item still checked only when the"
            " find reaches it, so damage after the item found is never read, and damage before"
            " it ends the find as reading that item alone does). Through the maximum edition:"
            " %s ms from Enter to the beep, against 82.99 ms before (and about 28.6"
            " instructions per stored byte then). Its buffers are of a fixed size, so the peak"
            " memory of a run with a find grows with the edition only by what the edition's"
            " tables hold." % ms(kt))
    add("- *The browser links only what it calls*: the carried folder looks for its files with"
        " lstat instead of std::filesystem, which had brought the C++ library's locales into"
        " the statically linked browser (1.37 MB of code, now 0.40 MB), and each function is"
        " in a section of its own so that the link leaves out what the browser never calls."
        " The program is resident almost whole, so every kilobyte left out is memory saved:"
        " kvmr's peak on the sample is %s KiB (before: 3,268 KiB)." %
        fmt(statistics.median(f[("kvmr", "sample")]["memory"])))
    add("- The text of the find is now \"%s\", plain letters that an item could hold but none"
        " does (before: \"zebra~\", whose `~` no item can hold at all, so that a find could"
        " have answered without looking)." % TEXT_FIND_TEXT)
    add("")


def report_tool(lines, t, finds):
    add = lines.append
    runs = t["runs"]
    sizes = t.get("sizes", TOOL_SIZES)
    if len(sizes) < 3:
        add("### The edition tool")
        add("")
        add("Left out: %s at %s contacts." % (t["left_out"][1], fmt(t["left_out"][0])))
        add("")
        return
    add("### The edition tool at 1,000 to %s contacts" % fmt(sizes[-1]))
    add("")
    add("vCard books of the first 1,000, 4,000, 16,000 and 32,000 cards of the maximum"
        " edition's `kvmr-edition dump --format vcard`; in each of %d rounds and each size,"
        " abook's `--convert` of the book into its own format first, then each command in turn:"
        " the book imported, the source built, the edition dumped as text and with `--find %s`"
        " (no item holds it), the same text queried, the book merged again into a copy of the"
        " source (every contact up to date), and the directory printed. Wall seconds and the"
        " peak resident memory (wait4's ru_maxrss), each the median of the rounds with the"
        " least and the largest in brackets; */ abook* is the median of the rounds' ratios to"
        " abook's convert of the same book in the same round. A command grows linearly when"
        " each doubling of the contacts costs it at most %.2f times twice as much (4,000 to"
        " 16,000: four times)." % (TOOL_ROUNDS, TEXT_FIND_TEXT, LINEAR_SLACK))
    add("")
    add("Commands: %s." % "; ".join("`%s`" % t["commands"][c] for c in ("abook",) + TOOL_COMMANDS))
    add("")
    if t.get("left_out"):
        add("%s contacts and more are left out: %s (a 32,000-contact import now writes a"
            " source longer than the 64 MiB the tool reads of one input)." % (
                fmt(t["left_out"][0]), t["left_out"][1]))
        add("")
    big = sizes[-1]
    add("| Command | " + " | ".join("%s contacts" % fmt(n) for n in sizes)
        + " | / abook at %s | Peak memory at %s (MiB) | Grows linearly |" % (fmt(big), fmt(big)))
    add("|---|" + "---:|" * len(sizes) + "---:|---:|---|")
    for name in ("abook",) + TOOL_COMMANDS:
        cells = []
        med = {}
        for n in sizes:
            secs = [r["seconds"] for r in runs[n][name]]
            med[n] = statistics.median(secs)
            cells.append("%.3f (%.3f to %.3f)" % (med[n], min(secs), max(secs)))
        ratios = [a["seconds"] / b["seconds"] for a, b in zip(runs[big][name], runs[big]["abook"])]
        kib = statistics.median(r["kib"] for r in runs[big][name])
        steps = [(med[b] / med[a]) / (b / a) for a, b in zip(sizes[1:], sizes[2:])]
        linear = all(x <= LINEAR_SLACK for x in steps)
        add("| %s | %s | %s | %.1f | %s (%s) |" % (
            "abook --convert" if name == "abook" else "`%s`" % name, " | ".join(cells),
            "" if name == "abook" else "%.2f (%.2f to %.2f)" % (
                statistics.median(ratios), min(ratios), max(ratios)),
            kib / 1024, "yes" if linear else "**no**",
            ", ".join("%.2f" % x for x in steps)))
    add("")
    add("*Grows linearly* gives, in brackets, each step's cost against a linear one (from"
        " 4,000 on, size to size); the fixed cost of starting the program makes the"
        " smaller books dearer per contact, so steps below 1 are that, not a saving.")
    kv = [r["groups"]["find"][0]["seconds"] for r in finds.get(("kvmr", "max"), [])] if finds else []
    if kv:
        q = statistics.median(r["seconds"] for r in runs[sizes[-1]]["query"])
        add("")
        add("`query` of \"%s\" on the %s-contact edition takes %.1f ms from the start of the"
            " program to its end; the browser's find of the same text through the maximum"
            " edition (32,767 items), from Enter to the beep, %.1f ms: %.1f times (goal <= 2)." % (
                TEXT_FIND_TEXT, fmt(sizes[-1]), 1000 * q, 1000 * statistics.median(kv),
                q / statistics.median(kv)))
    add("")


def report_less(lines, m, f, finds, find_there, ps, feel, verdicts, notes):
    """less on the text dump and sqlite3's LIKE scan over the expanded texts, from the same
    rounds."""
    add = lines.append
    add("### Side by side with less and sqlite3")
    add("")
    add("The same rounds: `less -i` (Debian's %s, its defaults but -i, so that a text in small"
        " letters matches either case, as kvmr's find does; LESSHISTFILE=-) on `kvmr-edition"
        " dump DIR --format text` of each edition (%s and %s bytes), in the same pseudo-terminal;"
        " and sqlite3 (Debian's %s) over a table of the edition's expanded"
        " texts, one row per item as `kvmr-bench texts DIR` reads them through the store (the"
        " text each find looks through), the database in the system's file cache as kvmr's"
        " files are." % (m["less"], fmt(feel["dump_sizes"]["sample"]),
                        fmt(feel["dump_sizes"]["max"]), m["sqlite"]))
    add("")
    add("- *Start-up*: less to its first screen (the dump's first item). *A move to the next"
        " item*: less's `n` after a search for `^item ` (a search that `n` repeats, to the next"
        " line that begins an item), against kvmr's F3. *Find*: in less `/%s` then Enter, timed"
        " from Enter to the last byte of \"%s\" on its screen; in kvmr `/`, the text, Enter, to"
        " the beep and the redraw, as above; in sqlite3 the statement `%s` (and `%s` on the"
        " maximum), its `.timer on` real time divided by the scans it makes, so that its"
        " milliseconds of three decimals can count the sample's scan; a fresh sqlite3 process"
        " each round. *Peak memory*: VmHWM, as above; for the find, of the run with the find." % (
            TEXT_FIND_TEXT, LESS_NOT_FOUND, feel["sqlite"]["sample"], feel["sqlite"]["max"]))
    add("")
    add("| Figure | Entries | kvmr | less | kvmr / less | sqlite3 | kvmr / sqlite3 | Goal | |")
    add("|---|---|---:|---:|---:|---:|---:|---|---|")

    def row(label, e, k, l, kl, q="", kq="", goal="", ok=None):
        add("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            label, EDITION_NAMES[e], k, l, kl, q, kq, goal, verdict(ok) if ok is not None else ""))

    for e in ("sample", "max"):
        k, l = f[("kvmr", e)], f[("less", e)]
        row("Start-up to the first complete screen (ms)", e, spread_text(k["startup"]),
            spread_text(l["startup"]), ratio_text(k["startup"], l["startup"])[0])
    for e in ("sample", "max"):
        k, l = f[("kvmr", e)], f[("less", e)]
        row("Key-to-screen, a move to the next item (ms)", e, spread_text(k["ITEM F3"]),
            spread_text(l["less next"]), ratio_text(k["ITEM F3"], l["less next"])[0])
    if find_there:
        for e in ("sample", "max"):
            kt = [r["groups"]["find"][0]["seconds"] for r in finds[("kvmr", e)]]
            lt = [r["groups"]["find"][0]["seconds"] for r in finds[("less", e)]]
            qt = [r["seconds"] for r in finds[("sqlite3", e)]]
            qr_text, qr = ratio_text(kt, qt)
            if e == "max":
                goal, ok = "<= 1.00 of sqlite3's", qr <= 1.0
            else:
                goal, ok = "well under 1 ms", statistics.median(kt) < 0.001
            verdicts[("find", e)] = (statistics.median(kt), qr)
            row("Find of a text no item holds, through all items (ms)", e, spread_text(kt),
                spread_text(lt), ratio_text(kt, lt)[0], spread_text(qt, ms3), qr_text, goal, ok)
    for e in ("sample", "max"):
        k, l = f[("kvmr", e)], f[("less", e)]
        rt, r = ratio_text(k["memory"], l["memory"])
        verdicts[("less memory", e)] = r
        row("Peak resident memory (KiB)", e, spread_text(k["memory"], fmt),
            spread_text(l["memory"], fmt), rt, goal="<= 1.00 of less's" if e == "sample" else "",
            ok=r <= 1.0 if e == "sample" else None)
    if find_there:
        for e in ("sample", "max"):
            km = [r["memory"]["vmhwm_kib"] for r in finds[("kvmr", e)]]
            lm = [r["memory"]["vmhwm_kib"] for r in finds[("less", e)]]
            row("Peak resident memory of a run with the find (KiB)", e, spread_text(km, fmt),
                spread_text(lm, fmt), ratio_text(km, lm)[0])
    add("")
    report_reads(lines, f, finds, find_there, feel)
    if verdicts[("less memory", "sample")] > 1.0:
        def by_name(mapped, program):
            return {(os.path.basename(k) if k != program else "the program"): v
                    for k, v in mapped.items()}
        km = by_name(f[("kvmr", "sample")]["mapped"], ps[("kvmr", "sample")].command[0])
        lm = by_name(f[("less", "sample")]["mapped"], LESS)
        notes.append(
            "Peak memory on the sample against less: %.2f (goal 1.00). Resident after the moves,"
            " kvmr's own memory is %s KiB and its mapped files %s KiB (the program %s), less's"
            " %s and %s KiB (the program %s)." % (
                verdicts[("less memory", "sample")],
                fmt(statistics.median(f[("kvmr", "sample")]["anon"])),
                fmt(statistics.median(f[("kvmr", "sample")]["file"])),
                fmt(km.get("the program", 0)),
                fmt(statistics.median(f[("less", "sample")]["anon"])),
                fmt(statistics.median(f[("less", "sample")]["file"])),
                fmt(lm.get("the program", 0))))


def report_placement(lines, feel):
    """The same rounds' unpinned runs of kvmr and the floor: which processor answered."""
    pl = feel.get("placement")
    if not pl or not all(pl.get(p, {}).get("share") for p in PLACED):
        return
    add = lines.append
    add("#### Which processor a key wakes")
    add("")
    add("In each round kvmr, the floor, the floor whose start-up is drawn in three writes and"
        " abook also ran once on the sample without `--pin-to`, the scheduler free to put each"
        " where it would. Each key's processor is the one the"
        " program last ran on after the update (/proc/PID/stat), beside the driver's own"
        " (sched_getcpu) at that moment. A program put on a processor of its own has to wake"
        " that processor for every key; on the driver's, the key finds it still awake.")
    add("")
    add("| Program | Keys answered on the driver's processor, share of a run | Key-to-screen (ms),"
        " run medians | On the driver's processor: keys, key-to-screen (ms), processor time (ms)"
        " | On another: keys, key-to-screen (ms), processor time (ms) |")
    add("|---|---:|---:|---:|---:|")
    for name in PLACED:
        g = pl[name]

        def where(w):
            x = g[w]
            return "%d, %s, %s" % (x["keys"], ms(x["seconds"]), ms3(x["cpu"])) if x["keys"] else "0"
        add("| %s | %s | %s | %s | %s |" % (
            name, spread_text(g["share"], lambda v: "%.2f" % v), spread_text(g["seconds"]),
            where("same"), where("other")))
    ratio, _ = ratio_text(pl[PLACED[0]]["seconds"], pl[PLACED[1]]["seconds"])
    ratio3, _ = ratio_text(pl[PLACED[0]]["seconds"], pl[PLACED[2]]["seconds"])
    ratio_abook, _ = ratio_text(pl[PLACED[0]]["seconds"], pl[PLACED[3]]["seconds"])
    add("")
    add("Not pinned, kvmr's key-to-screen is %s of abook's (its list's down arrow), %s of the"
        " floor's, and %s of the floor's whose"
        " start-up is drawn in three writes 0.5 ms of work apart (`kvmr-floor %s 3 500`), as"
        " kvmr's is (the terminal's modes, the opening screen, then the main screen once the"
        " edition is open); each the median of the rounds' ratios. A write wakes the driver"
        " while the program is still at work, so the scheduler puts the two on two processors,"
        " and an idle machine keeps each where it last ran for the rest of the run." % (
            ratio_abook, ratio, ratio3,
            " ".join(feel["peers"][("floor", "sample")].command[1:3])))
    add("")


def report_feel(lines, m, f, finds, writes, whole, find_there, ps, rounds, cg, feel):
    add = lines.append
    notes = []
    add("### Side by side with abook: what a user feels")
    add("")
    add("kvmr and Debian's abook %s (installed by `make bench`) on the same entries, and the"
        " floor beside them, each in a pseudo-terminal of 80x25 through the tests' terminal"
        " driver (tests/support/pty_terminal.cpp: forkpty), TERM=xterm-256color,"
        " LC_ALL=C.UTF-8, on the machine's own clock with nothing preloaded: kvmr's sample is"
        " a copy of editions/sample dated the day of the run (build-bench/sample-today), so"
        " that it shows no age notice, and the maximum edition was made by the bench."
        " The timed path reads the terminal's raw bytes: the driver hands them to its"
        " terminal emulator (libvterm) only once the program has gone quiet, to check the"
        " screen outside the timing. %d rounds; in each round every program runs once on each"
        " edition, in shuffled order, kvmr and the floor side by side (below). Each figure is"
        " the median over the rounds of each run's figure (for a"
        " key: the run's median over its %d presses), with the least and the largest round in"
        " brackets; a ratio is the median of the round-by-round ratios of the two programs,"
        " which ran in the same round, with the least and the largest of them in brackets."
        " A round in which any run failed (no first screen, a key that got no answer within"
        " its time, a status other than 0) is left out of every figure; %s." % (
            m["abook"], rounds, MOVES,
            "%d of the %d rounds were, for: %s" % (
                len(feel["failed"]), rounds, "; ".join(
                    "round %d, %s" % (x["round"], ", ".join(x["causes"])) for x in feel["failed"]))
            if feel["failed"] else "none was"))
    add("")
    add("- *Start-up*: from just before the terminal is opened and the program forked to the last"
        " byte of its first complete screen (kvmr: the main menu; abook: its list), the program"
        " then quiet for 0.1 s. *Key-to-screen*: from writing the key to the last byte of the"
        " update, the program then quiet for 0.05 s (the quiet spell is not counted). Each round"
        " draws one of the machine's processors at random, and the driver puts itself there"
        " before it starts a program, which inherits it (`kvmr-bench feel --pin-to N`,"
        " sched_setaffinity), so that every program's keys reach it the same way and the"
        " programs of a round share the processor they are compared on; where the scheduler"
        " puts them otherwise is shown below the growth table. kvmr and the floor run as a"
        " pair (`kvmr-bench pair`): both started, one after the other, then their keys"
        " alternated, kvmr's key k then the floor's key k, each first in every other round.")
    add("- Moves: kvmr's F3 in ITEM mode (entered with F2) against abook's down arrow in its"
        " list and `j` (next) in its entry view (entered with Enter); abook runs with"
        " `--config /dev/null` (its defaults) and `--datafile` a fresh copy of its book in a"
        " fresh HOME, since it rewrites the book when it quits.")
    add("- *Floor*: bench/kvmr-floor, %s bytes of C with its own system calls and nothing"
        " linked (no C or C++ runtime, no library, no dynamic loader), which writes kvmr's own"
        " bytes back: kvmr's start-up in one write, then for each key kvmr's answer to the same"
        " key in one write, recorded from one run of kvmr on the edition before the rounds"
        " (`kvmr-bench feel --record FILE`); its screens are kvmr's, byte for byte." % (
            fmt(os.path.getsize(os.path.join(ROOT, "bench", "kvmr_floor.c")))))
    add("- *Peak memory*: VmHWM of /proc/PID/status, read after the last move, before the program"
        " is asked to end. *Bytes per move*: all the bytes read from the terminal for the move;"
        " *least* is the least update from the screens, as in the table of bytes below."
        " *Writes per move*: one run of each under strace (`kvmr-bench feel ... -- strace -o"
        " OUT -s 0 -y COMMAND`), counting the write(2) calls to the terminal (any descriptor"
        " of the pseudo-terminal) after the read that"
        " brought the key, until the next key's read, and the system calls of any kind in"
        " between; the floor's one write per key checks the count. *Processor time per"
        " move*: the program's own time on a processor for the move, as the scheduler counts"
        " it (/proc/PID/schedstat, read just before the key is written and again after the"
        " update), so what the key-to-screen time holds besides: waking up, the kernel's"
        " pseudo-terminal, the driver's reading.")
    add("")
    add("Commands: `%s` and the same with build-bench-max's kvmr and edition; `%s`; `%s`; each"
        " as `build-bench/bench/kvmr-bench feel --ready TEXT --pin-to N --press GROUP KEYS COUNT..."
        " --quit KEYS... -- COMMAND`, kvmr and the floor as `kvmr-bench pair KVMR'S --vs THE"
        " FLOOR'S` (bench/run_bench.py builds the lists)." % (
            ps[("kvmr", "sample")].shown_command(), ps[("abook", "sample")].shown_command()
            .replace(ps[("abook", "sample")].fresh, "COPY"),
            ps[("floor", "sample")].shown_command()))
    add("")
    add("| Figure | Entries | kvmr | abook | kvmr / abook | Floor | kvmr / floor | Goal | |")
    add("|---|---|---:|---:|---:|---:|---:|---|---|")
    verdicts = {}

    def row(label, e, k, a, goal_text, ok, floor=None, kf=None):
        add("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            label, EDITION_NAMES[e], k, a[0] if a else "", a[1] if a else "", floor or "",
            kf or "", goal_text, verdict(ok) if ok is not None else ""))

    for e in ("sample", "max"):
        k, a, fl = f[("kvmr", e)], f[("abook", e)], f[("floor", e)]
        rt, r = ratio_text(k["startup"], a["startup"])
        goal = STARTUP_PEER_GOALS[e]
        verdicts[("startup", e)] = (r, goal)
        row("Start-up to the first complete screen (ms)", e, spread_text(k["startup"]),
            (spread_text(a["startup"]), rt), "<= %.2f of abook's" % goal, r <= goal,
            spread_text(fl["startup"]), ratio_text(k["startup"], fl["startup"])[0])
    for group, label in PEER_KEYS:
        for e in ("sample", "max"):
            k, a, fl = f[("kvmr", e)], f[("abook", e)], f[("floor", e)]
            rt, r = ratio_text(k["ITEM F3"], a[group])
            ft, fr = ratio_text(k["ITEM F3"], fl["key"])
            verdicts[("key", group, e)] = (r, fr)
            row("Key-to-screen per move (ms), against %s" % label, e, spread_text(k["ITEM F3"]),
                (spread_text(a[group]), rt), "<= %.1f of abook's, <= %.1f of the floor's" % (
                    PEER_KEY_GOAL, FLOOR_GOAL), r <= PEER_KEY_GOAL and fr <= FLOOR_GOAL,
                spread_text(fl["key"]), ft)
    for group, label in PEER_KEYS:
        for e in ("sample", "max"):
            k, a, fl = f[("kvmr", e)], f[("abook", e)], f[("floor", e)]
            if "ITEM F3 cpu" not in k or group + " cpu" not in a or "key cpu" not in fl:
                continue
            cpu_text, cpu_r = ratio_text(k["ITEM F3 cpu"], fl["key cpu"])
            row("Processor time of the program per move (ms), against %s" % label, e,
                spread_text(k["ITEM F3 cpu"], ms3),
                (spread_text(a[group + " cpu"], ms3), ratio_text(k["ITEM F3 cpu"], a[group + " cpu"])[0]),
                "<= %.1f of the floor's" % FLOOR_CPU_GOAL, cpu_r <= FLOOR_CPU_GOAL,
                spread_text(fl["key cpu"], ms3), cpu_text)
    for e in ("sample", "max"):
        k, a = f[("kvmr", e)], f[("abook", e)]
        rt, r = ratio_text(k["memory"], a["memory"])
        verdicts[("memory", e)] = r
        ok = r <= MEMORY_PEER_GOAL if e == "sample" else None
        row("Peak resident memory (KiB)", e, spread_text(k["memory"], fmt),
            (spread_text(a["memory"], fmt), rt),
            "<= %.1f of abook's" % MEMORY_PEER_GOAL if e == "sample" else "", ok,
            spread_text(f[("floor", e)]["memory"], fmt))
    for group, label in PEER_KEYS:
        for e in ("sample", "max"):
            k, a = f[("kvmr", e)], f[("abook", e)]
            least = m["least"][e]
            row("Bytes per move, against %s" % label, e, fmt(statistics.median(k["ITEM F3 bytes"]), 1),
                (fmt(statistics.median(a[group + " bytes"]), 1),
                 "%.2f" % (statistics.median(k["ITEM F3 bytes"]) / statistics.median(a[group + " bytes"]))),
                "", None, "least %s" % fmt(least, 1),
                "%.2f" % (statistics.median(k["ITEM F3 bytes"]) / least))
    for group, label in PEER_KEYS:
        for e in ("sample", "max"):
            kw, aw, fw = writes[("kvmr", e)]["ITEM F3"], writes[("abook", e)][group], writes[("floor", e)]["key"]
            verdicts[("writes", e)] = kw
            row("write(2) calls per move, against %s" % label, e, "%.1f" % kw,
                ("%.1f" % aw, "%.2f" % (kw / aw)), "%d per key" % WRITES_GOAL, kw <= WRITES_GOAL,
                "%.1f" % fw, "%.1f" % (kw / fw))
    for e in ("sample", "max"):
        kc, ac, fc = (writes[(n, e)]["start-up calls"] for n in ("kvmr", "abook", "floor"))
        row("System calls up to the first key (of which writes)", e,
            "%s (%s)" % (fmt(kc), fmt(writes[("kvmr", e)]["start-up"])),
            ("%s (%s)" % (fmt(ac), fmt(writes[("abook", e)]["start-up"])), "%.2f" % (kc / ac)),
            "", None, "%s (%s)" % (fmt(fc), fmt(writes[("floor", e)]["start-up"])),
            "%.2f" % (kc / fc))
    for group, label in PEER_KEYS:
        for e in ("sample", "max"):
            kc, ac = writes[("kvmr", e)]["ITEM F3 calls"], writes[("abook", e)][group + " calls"]
            fc = writes[("floor", e)]["key calls"]
            row("System calls per move, against %s" % label, e, "%.1f" % kc,
                ("%.1f" % ac, "%.2f" % (kc / ac)), "", None, "%.1f" % fc, "%.1f" % (kc / fc))
    if find_there:
        for e in ("sample", "max"):
            t = [r["groups"]["find"][0]["seconds"] for r in finds[("kvmr", e)]]  # one per run
            row("Find in any text through all items, `/` then a text no item holds, from Enter"
                " to the beep and the redraw (ms)", e, spread_text(t), None, "", None)
        for e in ("sample", "max"):
            row("Peak resident memory of a run with that find (KiB)", e,
                spread_text([r["memory"]["vmhwm_kib"] for r in finds[("kvmr", e)]], fmt), None,
                "", None)
    else:
        add("| Find in any text through all items (`/`, a text no item holds, Enter) | both |"
            " not in this build: `/` in ITEM mode changes nothing | | | | | | |")
    add("")

    # Growth.
    add("How each grows from 539 to 32,767 entries, the medians above (maximum / sample):")
    add("")
    add("| Figure | kvmr | abook | Goal | |")
    add("|---|---:|---:|---|---|")

    def growth(name, key):
        """The median of the round-by-round ratios, maximum against sample."""
        return statistics.median(x / y for x, y in zip(f[(name, "max")][key], f[(name, "sample")][key]))

    add("| Start-up | %.2f | %.2f | | |" % (growth("kvmr", "startup"), growth("abook", "startup")))
    for group, label in PEER_KEYS:
        add("| Key-to-screen, abook's %s | %.2f | %.2f | | |" % (
            label.split(", ", 1)[1], growth("kvmr", "ITEM F3"), growth("abook", group)))
    mem_growth = growth("kvmr", "memory")
    verdicts["memory growth"] = mem_growth
    add("| Peak memory | %.3f | %.2f | <= %.2f (flat) | %s |" % (
        mem_growth, growth("abook", "memory"), MEMORY_GOAL, verdict(mem_growth <= MEMORY_GOAL)))
    if find_there:
        g = statistics.median(a["memory"]["vmhwm_kib"] / b["memory"]["vmhwm_kib"]
                              for a, b in zip(finds[("kvmr", "max")], finds[("kvmr", "sample")]))
        verdicts["find memory growth"] = g
        add("| Peak memory of a run with a find through all items | %.3f | | <= %.2f (flat) | %s |"
            % (g, MEMORY_GOAL, verdict(g <= MEMORY_GOAL)))
    add("| Bytes per move (abook: list) | %.2f | %.2f | | |" % (
        growth("kvmr", "ITEM F3 bytes"), growth("abook", "list down bytes")))
    add("")
    report_placement(lines, feel)

    report_less(lines, m, f, finds, find_there, ps, feel, verdicts, notes)

    # Whole process.
    add("### Instructions of the whole process per move")
    add("")
    add("The real programs in the same pseudo-terminal under callgrind (`kvmr-bench feel ... --"
        " valgrind --tool=callgrind --callgrind-out-file=OUT COMMAND`, the commands above,"
        " collecting from the first instruction; the summary line of OUT): a run of %d moves less a run of none, per"
        " move; *none* is the run without them: start-up, kvmr's F2, and the end (F10, F10;"
        " abook: q). One run of each; these counts do not depend on the machine's load. Growth"
        " is judged on the short-items edition (see the program's own logic below), where an"
        " item is as long as on the sample."
        % MOVES)
    add("")
    add("| | kvmr sample | kvmr maximum | maximum / sample | kvmr short items | short / sample"
        " (goal <= %.1f) | | abook sample | abook maximum | kvmr / abook, sample |" % NAVIGATION_GOAL)
    add("|---|---:|---:|---:|---:|---:|---|---:|---:|---:|")
    for label, key, goal in (("Per move (kvmr F3, abook down arrow)", "per_move", NAVIGATION_GOAL),
                             ("Run of none", "none", STARTUP_GOAL)):
        ks, kx, kh = (whole[("kvmr", e)][key] for e in ("sample", "max", "short"))
        as_, ax = whole[("abook", "sample")][key], whole[("abook", "max")][key]
        verdicts[("whole", key)] = kh / ks
        add("| %s | %s | %s | %.2f | %s | %.3f | %s | %s | %s | %.2f |" % (
            label, fmt(ks), fmt(kx), kx / ks, fmt(kh), kh / ks, verdict(kh / ks <= goal),
            fmt(as_), fmt(ax), ks / as_))
        for part, _ in PARTS:
            pk = "parts_per_move" if key == "per_move" else "parts_none"
            ks, kx, kh = (whole[("kvmr", e)][pk][part] for e in ("sample", "max", "short"))
            as_, ax = whole[("abook", "sample")][pk][part], whole[("abook", "max")][pk][part]

            def r(a, b):
                return "%.2f" % (a / b) if b else ""

            add("| &nbsp;&nbsp;in %s | %s | %s | %s | %s | %s | | %s | %s | %s |" % (
                part, fmt(ks), fmt(kx), r(kx, ks), fmt(kh), r(kh, ks), fmt(as_), fmt(ax),
                r(ks, as_)))
    add("")
    add("The parts are callgrind's self cost by object: the instructions run inside each; the"
        " program's binary holds the program's own logic and, for kvmr, the console that compares"
        " the screen with the one shown and builds the update from the terminfo entry.")
    add("")
    add("### What the console's changes bought")
    add("")
    add("Against the run of 2026-12-24 (at be9db64), with no screen, key or text changed:")
    add("")
    add("- *A wait for a key is one read of the terminal*, with no poll before it (a signal cuts"
        " the read short by pointing the read's copy of the terminal descriptor at an empty"
        " pipe), and a walk through the items in stored order reads the data file 4 KiB at a"
        " time: an ITEM F3 makes %.1f system calls on the sample and %.1f on the maximum"
        " (before: 4.1 and 4.1; the floor: 2.0)." % (
            writes[("kvmr", "sample")]["ITEM F3 calls"], writes[("kvmr", "max")]["ITEM F3 calls"]))
    add("- *The console does less per key*: the usual cursor moves (literal text, %%i, %%p1%%d,"
        " %%p2%%d) worked out directly instead of through the terminfo library, the ways of a"
        " move measured before one is written (from the lengths of their texts and digits); the"
        " key sequences looked up by halves in the order of their bytes; a text put into its"
        " cells sixteen at a time; runs of cells the same byte for byte passed over four at a"
        " time; the words of a run and the few blanks between them sent as one text; and the"
        " browser optimised across its units at the link. The whole process runs %s"
        " instructions per item move on the sample and %s on the maximum (before: 29,339 and"
        " 54,305)." % (fmt(whole[("kvmr", "sample")]["per_move"]), fmt(whole[("kvmr", "max")]["per_move"])))
    add("- *A move allocates nothing for its item or its key*: the item is read and expanded into buffers kept from the"
        " move before and its lines are laid out in place, the keys are decoded into room the"
        " input keeps and the keys line is set without a temporary copy. An item move calls"
        " malloc %.2f times on the sample and %.2f on the maximum (before, at 28c801b: 5.07 and"
        " 5.07, measured the same way); in an A/B of 16 rounds on one processor each, the move's processor time fell by about 5 %%"
        " and its key-to-screen time by about 2 %%." % (
            whole[("kvmr", "sample")].get("allocations_per_move", float("nan")),
            whole[("kvmr", "max")].get("allocations_per_move", float("nan"))))
    add("- *The output goes to the terminal as written*: the terminal's output processing is"
        " off while the browser runs, as it is for the floor (every move is by address, so no"
        " newline needs a carriage return), and the kernel copies an update without looking at"
        " each byte. In an A/B of 30 rounds on one processor each, the move's processor time fell"
        " by about 4 %% on the maximum and 1 %% on the sample; key-to-screen moved within the"
        " noise.")
    add("- *A cursor move needs no table of the moves made before*: its length comes from its"
        " digits, its text is copied in pieces of a fixed size, and four cells are compared as one"
        " word. In an A/B of 30 rounds on one processor each (at bd2a34c against da53e24), the"
        " move's processor time fell by about 3 %% on the maximum and 5 %% on the sample, and its"
        " key-to-screen time by about 6 %% and 4 %%; the cache lines a move touches, counted"
        " with cachegrind on caches of 4 and 8 KiB, went from 534 to 519 on the maximum, while"
        " its instructions rose by 2 %%.")
    add("- *Less of it is resident*: only the character-type part of the locale is loaded, the"
        " C++ runtime's demangler is left out, the code that runs once at start-up is compiled"
        " for size and marked cold, the tables reserve their closing row, and the link-time"
        " optimisation leaves a quarter less code: kvmr's peak on the sample is %s KiB and on"
        " the maximum %s KiB (before: 3,204 and 3,300)." % (
            fmt(statistics.median(f[("kvmr", "sample")]["memory"])),
            fmt(statistics.median(f[("kvmr", "max")]["memory"]))))
    add("")

    # Why a goal is missed, from the figures of the same run.
    def med(name, e, key):
        return statistics.median(f[(name, e)][key])

    for e in ("sample", "max"):
        r, goal = verdicts[("startup", e)]
        if r > goal:
            notes.append(
                "Start-up on the %s: kvmr takes %s ms to abook's %s (%.2f, goal %.2f). %s: the"
                " whole process of kvmr's run of none runs %s instructions against abook's %s."
                " Up to the first key kvmr makes %s system calls,"
                " %s of them writes, against abook's %s and %s (the floor: %s and %s), and it"
                " draws two screens (the title, then the main menu: %s bytes) where abook draws"
                " its list (%s bytes); the floor, drawing kvmr's bytes in one write, starts in"
                " %s ms." % (
                    EDITION_NAMES[e], ms(med("kvmr", e, "startup")), ms(med("abook", e, "startup")),
                    r, goal, "It is not the work" if whole[("kvmr", e)]["none"] <
                    whole[("abook", e)]["none"] else "It does more work",
                    fmt(whole[("kvmr", e)]["none"]), fmt(whole[("abook", e)]["none"]),
                    fmt(writes[("kvmr", e)]["start-up calls"]), fmt(writes[("kvmr", e)]["start-up"]),
                    fmt(writes[("abook", e)]["start-up calls"]), fmt(writes[("abook", e)]["start-up"]),
                    fmt(writes[("floor", e)]["start-up calls"]), fmt(writes[("floor", e)]["start-up"]),
                    fmt(med("kvmr", e, "startup bytes")), fmt(med("abook", e, "startup bytes")),
                    ms(med("floor", e, "startup"))))
    pl = feel.get("placement")
    unpinned_abook = ratio_text(pl[PLACED[0]]["seconds"], pl[PLACED[3]]["seconds"])[0] if (
        pl and all(pl.get(p, {}).get("seconds") for p in PLACED)) else None
    for e in ("sample", "max"):
        peer_missed = [label for group, label in PEER_KEYS
                       if verdicts[("key", group, e)][0] > PEER_KEY_GOAL]
        floor_r = verdicts[("key", PEER_KEYS[0][0], e)][1]
        if floor_r > FLOOR_GOAL or peer_missed:
            logic = cg[e]["per_key"]["ITEM F3"] if e in cg else None
            notes.append(
                "Key-to-screen on the %s: kvmr's F3 takes %s ms, the floor's key %s ms (%.2f of it,"
                " goal %.2f)%s. The floor answers in one write; kvmr makes %.1f writes per move,"
                " and its whole process runs %s instructions per move: %s in its own binary (the"
                " program's logic, %s by the table of instructions below, and the console's"
                " screen compare), %s in curses and terminfo, %s in the C library. abook's moves"
                " write %.1f and %.1f times, %s and %s bytes." % (
                    EDITION_NAMES[e], ms(med("kvmr", e, "ITEM F3")), ms(med("floor", e, "key")),
                    floor_r, FLOOR_GOAL,
                    "; against %s it is %s of abook's (goal %.1f)" % (
                        " and ".join(peer_missed), " and ".join(
                            "%.2f" % verdicts[("key", g, e)][0] for g, l in PEER_KEYS
                            if l in peer_missed), PEER_KEY_GOAL) if peer_missed else "",
                    writes[("kvmr", e)]["ITEM F3"],
                    fmt(whole[("kvmr", e)]["per_move"]),
                    fmt(whole[("kvmr", e)]["parts_per_move"][PARTS[0][0]]),
                    fmt(logic) if logic else "not counted",
                    fmt(whole[("kvmr", e)]["parts_per_move"][PARTS[1][0]]),
                    fmt(whole[("kvmr", e)]["parts_per_move"][PARTS[2][0]]),
                    writes[("abook", e)]["list down"], writes[("abook", e)]["view next"],
                    fmt(med("abook", e, "list down bytes"), 1), fmt(med("abook", e, "view next bytes"), 1))
                + (" On a processor (its instructions and the kernel's work on its system"
                   " calls) kvmr spends %s ms of its move and the floor %s ms, %s ms more, against"
                   " %s ms between their key-to-screen times. The floor's is the pseudo-"
                   "terminal's work on one read and one write of the same bytes; kvmr makes %.1f"
                   " system calls per move to the floor's %.1f: the wait for the key, and the"
                   " read of the item from the data file, whose record pointers come from those"
                   " kept from earlier moves." % (
                       ms3(med("kvmr", e, "ITEM F3 cpu")), ms3(med("floor", e, "key cpu")),
                       ms3(med("kvmr", e, "ITEM F3 cpu") - med("floor", e, "key cpu")),
                       ms3(med("kvmr", e, "ITEM F3") - med("floor", e, "key")),
                       writes[("kvmr", e)]["ITEM F3 calls"], writes[("floor", e)]["key calls"])
                   if "ITEM F3 cpu" in f[("kvmr", e)] and "key cpu" in f[("floor", e)] else "")
                + (" On one processor abook's %.1f writes a move no longer each wake the driver"
                   " on another; in the same rounds, not pinned, kvmr's key-to-screen on the"
                   " sample is %s of abook's down arrow (below the growth table)." % (
                       writes[("abook", e)]["list down"], unpinned_abook)
                   if peer_missed and unpinned_abook else ""))
    if verdicts[("whole", "per_move")] > NAVIGATION_GOAL and "short" in cg:
        rest = {e: whole[("kvmr", e)]["per_move"] - cg[e]["per_key"]["ITEM F3"]
                for e in ("sample", "short")}
        notes.append(
            "Whole process per move, short items against the sample: %.3f (goal %.1f). The"
            " program's own logic grows %.2f times (%s to %s instructions); the rest %s to %s,"
            " %.2f times, of which curses and terminfo %s to %s: it follows what a move changes"
            " on the screen, and a short item holds %s stored bytes on average against the"
            " sample's %s." % (
                verdicts[("whole", "per_move")], NAVIGATION_GOAL,
                cg["short"]["per_key"]["ITEM F3"] / cg["sample"]["per_key"]["ITEM F3"],
                fmt(cg["sample"]["per_key"]["ITEM F3"]), fmt(cg["short"]["per_key"]["ITEM F3"]),
                fmt(rest["sample"]), fmt(rest["short"]), rest["short"] / rest["sample"],
                fmt(whole[("kvmr", "sample")]["parts_per_move"][PARTS[1][0]]),
                fmt(whole[("kvmr", "short")]["parts_per_move"][PARTS[1][0]]),
                fmt(m["stored"]["short"]), fmt(m["stored"]["sample"])))
    if verdicts[("whole", "none")] > STARTUP_GOAL:
        notes.append("Whole process, run of none, short items against the sample: %.2f (goal"
                     " %.1f); the program's own start-up grows %.2f times (below)." % (
                         verdicts[("whole", "none")], STARTUP_GOAL,
                         cg["short"]["per_key"]["start-up"] / cg["sample"]["per_key"]["start-up"]))
    if any(verdicts[("writes", e)] > WRITES_GOAL for e in ("sample", "max")):
        notes.append(
            "Writes per move: %.1f on the sample and %.1f on the maximum, %s and %s bytes each on"
            " average. The console asks curses for one refresh per key (`draw` in"
            " src/console/curses_console.cpp calls `wrefresh` once), so the update is cut into"
            " writes inside curses; each write is a separate wake-up of the terminal's reader." % (
                writes[("kvmr", "sample")]["ITEM F3"], writes[("kvmr", "max")]["ITEM F3"],
                fmt(med("kvmr", "sample", "ITEM F3 bytes") / writes[("kvmr", "sample")]["ITEM F3"]),
                fmt(med("kvmr", "max", "ITEM F3 bytes") / writes[("kvmr", "max")]["ITEM F3"])))
    if verdicts[("memory", "sample")] > MEMORY_PEER_GOAL:
        def by_name(mapped, program):
            return {(os.path.basename(k) if k != program else "the program"): v
                    for k, v in mapped.items()}
        km = by_name(f[("kvmr", "sample")]["mapped"], ps[("kvmr", "sample")].command[0])
        am = by_name(f[("abook", "sample")]["mapped"], ps[("abook", "sample")].command[0])
        only = sorted(((v, k) for k, v in km.items() if k not in am and k != "the program"),
                      reverse=True)
        mapped_note = (
            "Peak memory on the sample, what only kvmr maps: %s, %s KiB in all, resident; the"
            " program itself %s KiB against abook's %s. Less the files abook does not map, kvmr's"
            " peak would be %s KiB, %.2f of abook's." % (
                ", ".join("%s %s" % (k, fmt(v)) for v, k in only[:4]) or "nothing",
                fmt(sum(v for v, _ in only)), fmt(km.get("the program", 0)),
                fmt(am.get("the program", 0)),
                fmt(med("kvmr", "sample", "memory") - sum(v for v, _ in only)),
                (med("kvmr", "sample", "memory") - sum(v for v, _ in only))
                / med("abook", "sample", "memory")))
        notes.append(
            "Peak memory on the sample: kvmr %s KiB against abook's %s (%.2f, goal %.1f). Resident"
            " after the moves, kvmr's own memory is %s KiB and its mapped files (the program, the"
            " C++ and curses libraries, the locale) %s KiB; abook's %s and %s KiB. The floor,"
            " a C++ program that maps no curses, peaks at %s KiB." % (
                fmt(med("kvmr", "sample", "memory")), fmt(med("abook", "sample", "memory")),
                verdicts[("memory", "sample")], MEMORY_PEER_GOAL,
                fmt(med("kvmr", "sample", "anon")), fmt(med("kvmr", "sample", "file")),
                fmt(med("abook", "sample", "anon")), fmt(med("abook", "sample", "file")),
                fmt(med("floor", "sample", "memory"))))
        notes.append(mapped_note)
    if verdicts["memory growth"] > MEMORY_GOAL:
        notes.append("Peak memory grows %.2f times from the sample to the maximum: own memory %s"
                     " KiB against %s." % (verdicts["memory growth"],
                                           fmt(med("kvmr", "max", "anon")),
                                           fmt(med("kvmr", "sample", "anon"))))
    return notes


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


def measure(args, build, trees, sample, max_edition, max_items, short_edition):
    """Every run of the bench: what the report is written from."""
    bench = os.path.join(build, "bench", "kvmr-bench")
    book_dirs = {"sample": os.path.join(build, "abook"), "max": os.path.join(trees["max"], "abook")}
    books = {"sample": abook_book(build, sample, os.path.join(ROOT, "data"), book_dirs["sample"]),
             "max": abook_book(build, max_edition, max_edition, book_dirs["max"])}
    terms = {"sample": terminal_run(build, sample), "max": terminal_run(trees["max"], max_edition)}

    def per_f3(e, field):
        g = terms[e]["groups"]["ITEM F3"]
        return g[field] / g["presses"]

    tables = {"sample": os.path.join(ROOT, "data"), "max": max_edition}
    editions = {"sample": current_sample(build), "max": max_edition}
    recordings = {e: floor_recording(bench, kvmr_peer(tree, editions[e]),
                                     os.path.join(tree, "kvmr-bytes-%s.rec" % e))
                  for e, tree in (("sample", build), ("max", trees["max"]))}
    dumps = {e: text_dump(build, editions[e], tables[e], os.path.join(tree, "less"))
             for e, tree in (("sample", build), ("max", trees["max"]))}
    dbs = {e: sqlite_database(os.path.join(tree, "bench", "kvmr-bench"), editions[e],
                              os.path.join(tree, "sqlite"))
           for e, tree in (("sample", build), ("max", trees["max"]))}
    ps = peers(build, trees, editions, books, recordings, dumps)
    find_there = find_is_there(bench, ps[("kvmr", "sample")])
    runs, finds, failed, placement = side_by_side(bench, ps, args.rounds, find_there, dbs)
    # less reads its keys from /dev/tty, not from the standard input the count follows.
    writes = {k: write_counts(bench, p) for k, p in ps.items() if k[0] != "less"}
    short_kvmr = Peer("kvmr", [os.path.join(trees["short"], "kvmr"), "-C", short_edition], READY,
                      [], [F10, F10])
    whole = {}
    for e, peer in (("sample", ps[("kvmr", "sample")]), ("max", ps[("kvmr", "max")]),
                    ("short", short_kvmr)):
        whole[("kvmr", e)] = whole_instructions(bench, peer, [("-", F2, 1)], "ITEM F3", F3, MOVES)
    for e in ("sample", "max"):
        whole[("abook", e)] = whole_instructions(bench, ps[("abook", e)], [], "list down", DOWN,
                                                 MOVES, quit=["q"])
    # What abook makes of the maximum's book: the book it writes back when it quits.
    rewritten = ps[("abook", "max")].run_sure(bench, presses=[], quit=["q"])
    book_sizes = {e: (os.path.getsize(books[e][0]),) for e in books}
    book_sizes["max"] += (rewritten["extra"].get("rewritten", 0),)
    feel = {"f": side_by_side_figures(runs), "finds": finds, "writes": writes, "whole": whole,
            "find_there": find_there, "peers": ps,
            "rounds": args.rounds, "failed": failed,
            "placement": placement_figures(placement),
            "dump_sizes": {e: os.path.getsize(dumps[e]) for e in dumps},
            "sqlite": {e: sqlite_statement(e) for e in dbs},
            "terms": terms,
            "book_sizes": book_sizes}
    cg = {"sample": callgrind_run(build, sample),
          "max": callgrind_run(trees["max"], max_edition),
          "short": callgrind_run(trees["short"], short_edition)}
    cg["build"] = build_against_cat(build, max_items)
    feel["tool"] = tool_figures(build, max_edition, os.path.join(trees["max"], "tool"))

    return {"terms": terms, "feel": feel, "cg": cg}


def site_figures(build, edition):
    """The web site of the maximum edition in headless Chromium (bench/site_bench.py)."""
    cmd = [sys.executable, os.path.join(ROOT, "bench", "site_bench.py"),
           os.path.join(build, "kvmr-edition"), edition, "--markdown"]
    log("the web site: bench/site_bench.py " + rel(edition))
    done = subprocess.run(cmd, stdout=subprocess.PIPE, text=True)
    if done.returncode not in (0, 1):
        return "\nThe web site was not measured: %s\n" % (done.stdout.strip() or "it failed")
    return ("\n*The web site* of the maximum edition (`kvmr-edition site`), served from 127.0.0.1,"
            " in headless Chromium:\n\n" + done.stdout)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True, help="the sample's tree, with KVMR_BENCH=ON")
    ap.add_argument("--max-build", required=True, help="tree for the maximum edition")
    ap.add_argument("--short-build", required=True,
                    help="tree for an edition of 32,767 items of about the sample's length")
    ap.add_argument("--rounds", type=int, default=ROUNDS,
                    help="rounds of the side-by-side runs (default %d)" % ROUNDS)
    ap.add_argument("--write", action="store_true", help="rewrite BENCHMARKS.md's section")
    ap.add_argument("--reuse", metavar="FILE",
                    help="keep the measurements in FILE; when it exists, report from it without"
                    " measuring (to rework the report)")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    trees = {"max": os.path.abspath(args.max_build), "short": os.path.abspath(args.short_build)}
    sample = os.path.join(ROOT, "editions", "sample")

    for program in ("/usr/bin/abook", LESS, SQLITE, GNU_TIME):
        if not os.path.exists(program):
            sys.exit("run_bench: %s is needed (make bench installs it)" % program)
    max_edition, max_items = prepare_generated_edition(build, trees["max"], [])
    short_edition, _ = prepare_generated_edition(build, trees["short"], ["--text-bytes", "0"])
    editions = {"sample": edition_facts(sample, os.path.join(ROOT, "data")),
                "max": edition_facts(max_edition, max_edition),
                "short": edition_facts(short_edition, short_edition)}
    if args.reuse and os.path.exists(args.reuse):
        with open(args.reuse, "rb") as f:
            got = pickle.load(f)
    else:
        got = measure(args, build, trees, sample, max_edition, max_items, short_edition)
        if args.reuse:
            with open(args.reuse, "wb") as f:
                pickle.dump(got, f)
    terms, feel, cg = got["terms"], got["feel"], got["cg"]

    def per_f3(e, field):
        g = terms[e]["groups"]["ITEM F3"]
        return g[field] / g["presses"]

    m = machine()
    m["least"] = {e: per_f3(e, "least_bytes") for e in terms}
    m["stored"] = {e: editions[e]["data"] / editions[e]["items"] for e in editions}
    section = report(m, editions, terms, cg, rel(build), rel(trees["max"]), rel(trees["short"]),
                     feel)
    section += site_figures(build, max_edition)
    print(section)
    if args.write:
        write_section(section)


if __name__ == "__main__":
    main()
