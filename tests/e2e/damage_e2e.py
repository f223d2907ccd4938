"""Damaged editions: each case copies the sample edition into a folder of its own, damages
one thing, and then
  - runs `kvmr-edition check` on it, which must report the damage in words with status 1
    (and status 0 on the undamaged copy);
  - runs kvmr on it in a real terminal through one key script that visits every mode, its
    moves, its find and F9, and the profile; kvmr must either behave as the case says (and
    end with status 0 on the script's last F10) or end through its run-time error handler
    with the case's error number and a one-line message in words on stderr, status 1;
  - with --traced, instead of the two above, runs kvmr in the same way under strace: every
    open of a file must be for reading only, and nothing may be created, truncated, renamed
    or removed.
Every run: no signal, no sanitizer report, the terminal's settings as they were, the
folder's files byte for byte as they were and nothing new in it or in the working folder.

The cases of permissions (a file or folder made unreadable) mean nothing to root: they run
as user nobody then, and only with --nobody; the others only without it. A part that cannot
run here (no strace; as root, no way to run as nobody) ends with status 77, saying why.

usage: damage_e2e.py path/to/kvmr source-dir [--traced] [--nobody] [case-name ...]
Environment: KVMR_TERM (the terminal driver, kvmr_term), KVMR_DAMAGE_JOBS (cases run at once, default 16: a case mostly waits),
KVMR_DAMAGE_KEEP=1 (keep the work folder), KVMR_DAMAGE_REPORT=FILE (write the table of cases
and what was seen there, in Markdown)."""

import collections
import concurrent.futures
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import edition_format as fmt  # noqa: E402
import terminal  # noqa: E402
from edition_format import CDB, KP, NP, RP  # noqa: E402

FILES = fmt.DATABASE_FILES
# The tables the edition carries beside its files: read once at start-up, for reading only.
CARRIED = fmt.CARRIED_FILES
MAIN_LEGEND = "F5  Geo (State/SCF/Country)"
PROMPT = "then PRESS the Enter"

# ---------------------------------------------------------------------------------------
# The edition as the browser reads it, to tell what a case's screens must show.


class Edition:
    def __init__(self, folder, pairs_file):
        self.folder = folder
        with open(pairs_file, "rb") as f:
            self.pairs = fmt.pair_table(f.read())

    def data(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def record(self, name, n):
        return fmt.read_record(self.data(name), name, n)

    def item_count(self):
        return len(self.data(RP)) // 4

    def stored(self, item):
        data, count = self.data(CDB), self.item_count()
        start = self.record(RP, item)
        end = len(data) + 1 if item == count else self.record(RP, item + 1)
        return data[start - 1:end - 1]

    def text(self, item):
        return fmt.expand(self.stored(item), self.pairs).decode("cp437")

    def name(self, item):
        return fmt.extract_name(self.text(item))

    def item_at_name(self, position):
        k = self.record(NP, position)
        return k if 1 <= k <= self.item_count() else 1

    def box_lines(self, item):
        """The 11 lines of the ITEM box, each 44 cells wide."""
        return fmt.box_lines(self.text(item))


def cells(rows, row, first, last):
    """Columns first..last (from 1) of a screen row."""
    line = rows[row - 1] if row - 1 < len(rows) else ""
    return line.ljust(80)[first - 1:last]


# Checks of a screen at a point of the script: each is (label, what, test), where test
# takes the screen's rows and the edition and returns None or what is wrong.


def item_box(label, item):
    def test(rows, ed):
        want = ed.box_lines(item)
        got = [cells(rows, r, 33, 76) for r in range(3, 14)]
        return None if got == want else "ITEM box %r, expected item %d: %r" % (got, item, want)
    return (label, "the ITEM box shows item %d" % item, test)


def item_box_empty(label):
    def test(rows, ed):
        got = [cells(rows, r, 33, 76) for r in range(3, 14)]
        return None if all(not g.strip() for g in got) else "ITEM box not empty: %r" % got
    return (label, "the ITEM box is empty", test)


def name_box(label, item):
    def test(rows, ed):
        want = ed.name(item)[:44].ljust(44)
        got = cells(rows, 16, 33, 76)
        return None if got == want else "NAME box %r, expected item %d's %r" % (got, item, want)
    return (label, "the NAME box shows item %d's name" % item, test)


def row_has(label, row, text):
    def test(rows, ed):
        got = cells(rows, row, 1, 80)
        return None if text in got else "row %d %r lacks %r" % (row, got, text)
    return (label, "row %d shows %r" % (row, text), test)


def keyword_box(label, keyword, count):
    def test(rows, ed):
        got = cells(rows, 19, 33, 80)
        want = keyword.ljust(39) + " %d " % count
        return None if got.startswith(want) else "KEYWORD box %r, expected %r" % (got, want)
    return (label, "the KEYWORD box shows %s with %d items" % (keyword, count), test)


def frames_intact(label):
    def test(rows, ed):
        for r in range(2, 25):
            line = cells(rows, r, 1, 80)
            if line[0] != "║" or line[79] != "║":
                return "the frame is broken in row %d: %r" % (r, line)
            if 3 <= r <= 13 and line[77] != "║":
                return "the ITEM box's frame is broken in row %d: %r" % (r, line)
        return None
    return (label, "the frames are intact", test)


def records_shown(count):
    return row_has("profile", 4, "Number of records: %d " % count)


# ---------------------------------------------------------------------------------------
# Damages: each takes the folder and changes one thing in it.


def path(folder, name):
    return os.path.join(folder, name)


def truncate(name, size):
    def damage(folder, ed):
        n = size(ed) if callable(size) else size
        os.truncate(path(folder, name), n)
    return damage


def remove(name):
    return lambda folder, ed: os.remove(path(folder, name))


def folder_instead(name):
    def damage(folder, ed):
        os.remove(path(folder, name))
        os.mkdir(path(folder, name))
    return damage


def fifo_instead(name):
    def damage(folder, ed):
        os.remove(path(folder, name))
        os.mkfifo(path(folder, name))
    return damage


def symlink_instead(name, target):
    def damage(folder, ed):
        os.remove(path(folder, name))
        os.symlink(target, path(folder, name))
    return damage


def no_permission(name):
    return lambda folder, ed: os.chmod(path(folder, name), 0)


def set_record(name, n, value):
    width, _ = fmt.record_form(name)

    def damage(folder, ed):
        v = value(ed) if callable(value) else value
        with open(path(folder, name), "r+b") as f:
            f.seek(width * (n - 1))
            f.write(fmt.pack_records(name, [v]))
    return damage


def rewrite(name, change):
    """change(old bytes, edition) -> new bytes for the whole file."""
    def damage(folder, ed):
        with open(path(folder, name), "rb") as f:
            new = change(f.read(), ed)
        with open(path(folder, name), "wb") as f:
            f.write(new)
    return damage


def kp_run(length):
    """A first keyword group of `length` records: item 5 again and again, the end mark last."""
    def change(old, ed):
        return fmt.pack_records(KP, [5] * (length - 1) + [-5]) + old[2 * length:]
    return change


def put_bytes(offset, data):
    def change(old, ed):
        return old[:offset] + data + old[offset + len(data):]
    return change


def in_empty_folder(folder, ed):
    for name in os.listdir(folder):
        os.remove(path(folder, name))


def every_file(damage_one):
    def damage(folder, ed):
        for name in FILES:
            damage_one(name)(folder, ed)
    return damage


def folder_no_permission(folder, ed):
    os.chmod(folder, 0)


def folder_a_file(folder, ed):
    shutil.rmtree(folder)
    with open(folder, "wb") as f:
        f.write(b"KVMR")


# ---------------------------------------------------------------------------------------
# Outcomes.


class Ok:
    """kvmr runs the whole script and ends with status 0 on its last F10."""

    def __init__(self, *checks):
        self.checks = checks

    def describe(self):
        return "runs; " + "; ".join(what for _, what, _ in self.checks) if self.checks else "runs"


class Error:
    """kvmr ends through its error handler, after the key `at` (or at start-up): status 1,
    one line on stderr with the error's number, its location and the words given."""

    def __init__(self, number, location, words, at="start-up", *checks):
        self.number, self.location, self.words, self.at, self.checks = number, location, words, at, checks

    def describe(self):
        return "error %d at location %d after %s: \"%s\"" % (self.number, self.location, self.at, self.words)


class NoDatabase:
    """A folder with none of the four files: kvmr says so in words, naming the folder and -C DIR,
    and ends with status 1 before any notice or screen."""

    checks = ()
    at = "start-up"

    def describe(self):
        return "refused before any screen: no database in the folder"


class Case:
    def __init__(self, name, what, damage, expect, check, nobody=False):
        self.name, self.what, self.damage, self.expect = name, what, damage, expect
        self.check = check  # words `kvmr-edition check` must print; None: the edition is sound
        self.nobody = nobody  # run as an unprivileged user (permissions mean nothing to root)


def one_past_data(ed):
    return len(ed.data(CDB)) + 1


def reverse_records(old, ed):
    return b"".join(reversed([old[i:i + 2] for i in range(0, len(old), 2)]))


def without_end_marks(old, ed):
    return fmt.pack_records(KP, [abs(v) for v in fmt.unpack_records(old, KP)])


def empty_items_up_to(count):
    return lambda old, ed: old + fmt.pack_records(RP, [one_past_data(ed)] * (count - len(old) // 4))


NEGATIVE = "has a negative length"
SHORTER = "KVMR.CDB is shorter than its records say"
TOO_LONG = "is longer than 32,767 bytes"
OVERRUN = "holds more than 2250 items"
NOT_FILE = "is not a regular file"
NO_NP = "KVMR.NP is 1078 bytes long"  # what check says when the items no longer match it
RUNS_PAST = "runs past the end of KVMR.KP without an end mark"
# Carried tables that do not fit the database files end the run at start-up.
FIT = "do not belong to its database files: "

CASES = [
    Case("sound", "the sample edition as it is", None,
         Ok(item_box("main", 1), name_box("main", 397), keyword_box("main", "-1", 3),
            item_box("item-next", 2), item_box("item-last", 539), name_box("name-last", 41),
            row_has("name-smith", 16, "SMITH/"), row_has("keyword-book", 19, "BOOK-CLUB"),
            records_shown(539)),
         None),

    # KVMR.CDB, the items' stored texts
    Case("cdb-cut-at-item", "CDB cut where item 300 begins", truncate(CDB, lambda ed: ed.record(RP, 300) - 1),
         Error(5, 30, SHORTER, "ITEM F5", name_box("main", 397), item_box("item-next", 2)), "outside 1 to"),
    Case("cdb-cut-mid-item", "CDB cut inside item 300", truncate(CDB, lambda ed: ed.record(RP, 300) + 10),
         Error(5, 30, SHORTER, "ITEM F5"), "outside 1 to"),
    Case("cdb-cut-at-last-item", "CDB cut where the last item begins: it is empty",
         truncate(CDB, lambda ed: ed.record(RP, 539) - 1),
         Ok(item_box("main", 1), item_box_empty("item-last")), "item 539"),
    Case("cdb-cut-mid-last-item", "CDB cut inside the last item", truncate(CDB, lambda ed: ed.record(RP, 539) + 10),
         Ok(item_box("main", 1), item_box("item-last", 539)), "item 539"),
    Case("cdb-empty", "CDB empty: empty texts, the last item's length negative", truncate(CDB, 0),
         Error(5, 30, SHORTER, "ITEM F5", item_box_empty("main"), item_box_empty("item-next")), "outside 1 to"),
    Case("cdb-missing", "CDB missing", remove(CDB), Error(53, 10, "KVMR.CDB not found"), "KVMR.CDB is missing"),
    Case("cdb-folder", "a folder in CDB's place", folder_instead(CDB), Error(75, 10, "KVMR.CDB " + NOT_FILE),
         "KVMR.CDB is not a regular file"),
    Case("cdb-fifo", "a FIFO in CDB's place", fifo_instead(CDB), Error(75, 10, "KVMR.CDB " + NOT_FILE),
         "KVMR.CDB is not a regular file"),
    Case("cdb-device", "CDB a link to /dev/zero", symlink_instead(CDB, "/dev/zero"),
         Error(75, 10, "KVMR.CDB " + NOT_FILE), "KVMR.CDB is not a regular file"),
    Case("cdb-dangling", "CDB a link to nothing", symlink_instead(CDB, "no-such-file"),
         Error(53, 10, "KVMR.CDB not found"), "KVMR.CDB is missing"),
    Case("cdb-link-loop", "CDB a link to itself", symlink_instead(CDB, CDB),
         Error(75, 10, "cannot open database file"), "KVMR.CDB cannot be reached: Too many levels"),
    Case("cdb-unreadable", "CDB unreadable (mode 000, not root)", no_permission(CDB),
         Error(70, 10, "permission denied opening database file"), "permission denied", nobody=True),
    Case("cdb-read-error", "CDB a file whose reads fail (/proc/self/mem)", symlink_instead(CDB, "/proc/self/mem"),
         Error(75, 30, "cannot read database file"), "cannot be read"),
    Case("cdb-16mb", "CDB of 16 MiB exactly: it opens; its last item is too long", truncate(CDB, 16777216),
         Error(5, 30, TOO_LONG, "ITEM F5", item_box("item-next", 2)), "at most 32,767"),
    Case("cdb-over-16mb", "CDB one byte longer than 16 MiB", truncate(CDB, 16777217),
         Error(5, 10, "longer than 16,777,216 bytes"), "16,777,216"),
    Case("cdb-longest-last-item", "the last item made 32,767 bytes long",
         rewrite(CDB, lambda old, ed: old + b"A" * (32767 - len(ed.stored(539)))),
         Ok(item_box("item-last", 539)), "item 539 is filed under"),
    Case("cdb-last-item-too-long", "the last item made 32,768 bytes long",
         rewrite(CDB, lambda old, ed: old + b"A" * (32768 - len(ed.stored(539)))),
         Error(5, 30, TOO_LONG, "ITEM F5"), "item 539 is 32768 bytes long"),
    Case("cdb-long-last-item", "40,000 bytes added to the last item",
         rewrite(CDB, lambda old, ed: old + b"A" * 40000), Error(5, 30, TOO_LONG, "ITEM F5"), "at most 32,767"),
    Case("cdb-byte-255", "byte 255 in item 1's name", rewrite(CDB, put_bytes(3, b"\xff")),
         Ok(item_box("main", 1)), "byte 255"),
    Case("cdb-pair-codes", "every pair code 123..254 in items 1 to 3",
         rewrite(CDB, put_bytes(0, bytes(range(123, 255)))), Ok(item_box("main", 1), item_box("item-next", 2)),
         "item 1"),
    Case("cdb-controls", "bytes 0..31 and 127 in item 1",
         rewrite(CDB, put_bytes(0, bytes(range(0, 32)) + b"\x7f")),
         Ok(frames_intact("main"), item_box("item-next", 2)), "control character"),
    Case("cdb-all-colons", "every byte of CDB a block end: 139 lines in item 1",
         rewrite(CDB, lambda old, ed: b":" * len(old)), Ok(item_box("main", 1), frames_intact("item-last")),
         "at most 99 are kept"),
    Case("cdb-all-255", "every byte of CDB 255: every text empty",
         rewrite(CDB, lambda old, ed: b"\xff" * len(old)),
         Ok(item_box_empty("main"), item_box_empty("item-last"), name_box("name-smith", 397)), "byte 255"),

    # KVMR.RP, where each item begins
    Case("rp-cut-at-record", "RP cut after record 500", truncate(RP, 2000),
         Error(5, 20, FIT + "KVMR.NP is 1078 bytes long, not 1000"), NO_NP),
    Case("rp-cut-mid-record", "RP cut inside record 539", truncate(RP, 2154),
         Error(5, 20, FIT + "KVMR.NP is 1078 bytes long, not 1076"), "not a multiple of 4"),
    Case("rp-one-record", "RP cut after record 1: one item, the whole data file", truncate(RP, 4),
         Error(5, 20, FIT + "KVMR.NP is 1078 bytes long, not 2"), NO_NP),
    Case("rp-empty", "RP empty: no item", truncate(RP, 0), Error(63, 30, "starts at byte position 0"), "no item"),
    Case("rp-three-bytes", "RP of 3 bytes: no whole record, no item; item 1 in its place ends at record 2, 0",
         truncate(RP, 3), Error(5, 30, NEGATIVE + " (-1 bytes)"), "no item"),
    Case("rp-missing", "RP missing", remove(RP), Error(53, 10, "KVMR.RP not found"), "KVMR.RP is missing"),
    Case("rp-folder", "a folder in RP's place", folder_instead(RP), Error(75, 10, "KVMR.RP " + NOT_FILE),
         "KVMR.RP is not a regular file"),
    Case("rp-fifo", "a FIFO in RP's place", fifo_instead(RP), Error(75, 10, "KVMR.RP " + NOT_FILE),
         "KVMR.RP is not a regular file"),
    Case("rp-read-error", "RP a file whose reads fail (/proc/self/mem)", symlink_instead(RP, "/proc/self/mem"),
         Error(75, 30, "cannot read database file"), "no item"),
    Case("rp-decreasing", "RP record 3 below record 2", set_record(RP, 3, lambda ed: ed.record(RP, 2) - 1),
         Error(5, 30, NEGATIVE, "ITEM F3", item_box("main", 1)), "is below record 2"),
    Case("rp-equal", "RP record 2 equal to record 1: item 1 empty", set_record(RP, 2, 1),
         Ok(item_box_empty("main"), item_box("item-next", 2)), "item 1"),
    Case("rp-zero-first", "RP record 1 zero", set_record(RP, 1, 0), Error(63, 30, "starts at byte position 0"),
         "points to byte 0"),
    Case("rp-zero-last", "RP record 539 zero", set_record(RP, 539, 0),
         Error(63, 30, "starts at byte position 0", "ITEM F5"), "points to byte 0"),
    Case("rp-negative", "RP record 1 is -1", set_record(RP, 1, -1), Error(63, 30, "starts at byte position -1"),
         "points to byte -1"),
    Case("rp-most-negative", "RP record 2 is -2^31", set_record(RP, 2, -2**31),
         Error(5, 30, NEGATIVE + " (-2147483649 bytes)"), "points to byte -2147483648"),
    Case("rp-past-end", "RP record 539 past the data file", set_record(RP, 539, 40000),
         Error(5, 30, SHORTER, "ITEM F5"), "points to byte 40000"),
    Case("rp-past-end-by-one", "RP record 539 just past the data file: the last item empty",
         set_record(RP, 539, one_past_data), Ok(item_box_empty("item-last")), "item 539"),
    Case("rp-past-end-middle", "RP record 3 past the data file", set_record(RP, 3, 40000),
         Error(5, 30, TOO_LONG, "ITEM F3"), "points to byte 40000"),
    Case("rp-huge", "RP record 2 is 2^31-1", set_record(RP, 2, 2**31 - 1), Error(5, 30, TOO_LONG),
         "points to byte 2147483647"),
    Case("rp-huge-last", "RP record 539 is 2^31-1", set_record(RP, 539, 2**31 - 1),
         Error(5, 30, SHORTER, "ITEM F5"), "points to byte 2147483647"),
    Case("rp-odd-length", "RP one byte longer", rewrite(RP, lambda old, ed: old + b"\x01"),
         Ok(item_box("item-last", 539), records_shown(539)), "not a multiple of 4"),
    Case("rp-most-items", "RP of 32,767 records (empty items after 539)", rewrite(RP, empty_items_up_to(32767)),
         Error(5, 20, FIT + "KVMR.NP is 1078 bytes long, not 65534"), "32767 items need 65534"),
    Case("rp-too-many", "RP of 32,768 records", rewrite(RP, empty_items_up_to(32768)),
         Error(5, 10, "more than 32,767 items"), "KVMR.RP holds 32768 records"),
    Case("rp-all-ones", "every RP record 1: every item empty but the last",
         rewrite(RP, lambda old, ed: fmt.pack_records(RP, [1] * 539)),
         Ok(item_box_empty("main"), item_box("item-last", 539)), "item 539"),

    # KVMR.NP, the items in name order
    Case("np-empty", "NP empty: item 1 at every name position", truncate(NP, 0),
         Error(5, 20, FIT + "KVMR.NP is 0 bytes long, not 1078"), "KVMR.NP is 0 bytes long"),
    Case("np-missing", "NP missing", remove(NP), Error(53, 10, "KVMR.NP not found"), "KVMR.NP is missing"),
    Case("np-folder", "a folder in NP's place", folder_instead(NP), Error(75, 10, "KVMR.NP " + NOT_FILE),
         "KVMR.NP is not a regular file"),
    Case("np-unreadable", "NP unreadable (mode 000, not root)", no_permission(NP),
         Error(70, 10, "permission denied opening database file"), "permission denied", nobody=True),
    Case("np-cut-at-record", "NP cut after record 300", truncate(NP, 600),
         Error(5, 20, FIT + "KVMR.NP is 600 bytes long, not 1078"), "KVMR.NP is 600 bytes long"),
    Case("np-cut-mid-record", "NP cut inside record 539: its low byte is left", truncate(NP, 1077),
         Error(5, 20, FIT + "KVMR.NP is 1077 bytes long, not 1078"), "KVMR.NP is 1077 bytes long"),
    Case("np-zero", "NP record 1 zero", set_record(NP, 1, 0), Ok(name_box("main", 1), name_box("name-first", 1)),
         "name position 1 holds item 0"),
    Case("np-negative", "NP record 1 is -5", set_record(NP, 1, -5), Ok(name_box("main", 1)),
         "name position 1 holds item -5"),
    Case("np-most-negative-last", "NP record 539 is -32768", set_record(NP, 539, -32768),
         Ok(name_box("name-last", 1)), "holds item -32768"),
    Case("np-above-count", "NP record 1 is 540", set_record(NP, 1, 540), Ok(name_box("main", 1)), "holds item 540"),
    Case("np-most", "NP record 1 is 32767", set_record(NP, 1, 32767), Ok(name_box("name-first", 1)),
         "holds item 32767"),
    Case("np-reversed", "NP records in reverse order", rewrite(NP, reverse_records),
         Ok(name_box("main", 41), name_box("name-last", 397)), "sorts before"),
    Case("np-all-same", "every NP record 539", rewrite(NP, lambda old, ed: fmt.pack_records(NP, [539] * 539)),
         Ok(name_box("main", 539), name_box("name-smith", 539)), "stands at name positions"),

    # KVMR.KP, the keywords' groups
    Case("kp-empty", "KP empty: the first group never ends", truncate(KP, 0),
         Error(5, 20, FIT + "tables.txt row 1 (a keyword row) has its group at record 1 of KVMR.KP, which holds 0"),
         "KVMR.KP holds 0"),
    Case("kp-missing", "KP missing", remove(KP), Error(53, 10, "KVMR.KP not found"), "KVMR.KP is missing"),
    Case("kp-folder", "a folder in KP's place", folder_instead(KP), Error(75, 10, "KVMR.KP " + NOT_FILE),
         "KVMR.KP is not a regular file"),
    Case("kp-never-ending", "no end mark in KP", rewrite(KP, without_end_marks), Error(9, 40, OVERRUN), RUNS_PAST),
    Case("kp-zeros", "every KP record zero", rewrite(KP, lambda old, ed: bytes(len(old))), Error(9, 40, OVERRUN),
         RUNS_PAST),
    Case("kp-zero-record", "KP record 1 zero: item 0 in a list", set_record(KP, 1, 0),
         Ok(keyword_box("main", "-1", 3), item_box("keyword-next", 1)), "names item 0"),
    Case("kp-negative-first", "KP record 1 negative: a group of one", set_record(KP, 1, -65),
         Ok(keyword_box("main", "-1", 2), item_box("keyword-next", 65)), "has its group at record 3"),
    Case("kp-most-negative-first", "KP record 1 is -32768", set_record(KP, 1, -32768),
         Ok(keyword_box("main", "-1", 2), item_box("keyword-next", 1)), "names item 32768"),
    Case("kp-cut-at-record", "KP cut after record 88 (CATALOG's group begins at 89)", truncate(KP, 176),
         Error(5, 20, FIT + "tables.txt row 19 (a keyword row) has its group at record 89 of KVMR.KP, which holds 88"),
         "from record 89 " + RUNS_PAST[:-len(" without an end mark")]),
    Case("kp-cut-mid-record", "KP cut inside record 89", truncate(KP, 177),
         Error(5, 20, FIT + "tables.txt row 19 (a keyword row) has its group at record 89 of KVMR.KP, which holds 88"),
         "KVMR.KP is 177 bytes long, an odd number"),
    Case("kp-longest-group", "a first group of 2249 records: 2250 items", rewrite(KP, kp_run(2249)),
         Ok(keyword_box("main", "-1", 2250), item_box("keyword-next", 5)), "lists item 5 after item 5"),
    Case("kp-group-too-long", "a first group of 2250 records", rewrite(KP, kp_run(2250)), Error(9, 40, OVERRUN),
         "holds more than 2,249 items without an end mark"),
    Case("kp-odd-length", "KP one byte longer", rewrite(KP, lambda old, ed: old + b"\x07"),
         Ok(keyword_box("main", "-1", 3)), "an odd number"),

    # The folder
    Case("all-empty", "all four files empty", every_file(lambda name: truncate(name, 0)),
         Error(63, 30, "starts at byte position 0"), "no item"),
    Case("folder-empty", "no file at all", in_empty_folder, NoDatabase(), "no edition here: none of KVMR.CDB"),
    Case("folder-unreadable", "the folder unreadable (mode 000, not root)", folder_no_permission,
         Error(70, 10, "permission denied opening database file"), "KVMR.CDB cannot be reached: Permission denied",
         nobody=True),
    Case("folder-a-file", "a file in the folder's place", folder_a_file,
         Error(75, 10, "cannot open database file"), "edition: not a folder"),
]

# ---------------------------------------------------------------------------------------
# The key script: every mode, its moves, its find and F9, the profile, the end. A step is
# (what, argument); "show" steps are where a case's checks are made.

SCRIPT = [
    ("wait", MAIN_LEGEND), ("show", "main"),
    ("key", "F2"), ("wait", "F2  First Item"),
    ("key", "F3"), ("show", "item-next"),
    ("key", "F5"), ("show", "item-last"),
    ("key", "F2"),
    ("key", "F10"), ("wait", "F2  Item"),
    ("key", "F3"), ("wait", "F2  First Name"), ("show", "name-first"),
    ("key", "F5"), ("show", "name-last"),
    ("key", "F6"), ("wait", PROMPT), ("type", "SMITH"), ("key", "Enter"), ("gone", PROMPT),
    ("show", "name-smith"),
    ("key", "F9"), ("key", "F7"), ("key", "F8"), ("key", "F4"),
    ("key", "F10"), ("wait", "F3  Name"),
    ("key", "F4"), ("wait", "F2  First Keyword"),
    ("key", "F9"), ("show", "keyword-next"),
    ("key", "F6"), ("wait", PROMPT), ("type", "book"), ("key", "Enter"), ("gone", PROMPT),
    ("show", "keyword-book"),
    ("key", "F7"), ("key", "F9"), ("key", "F5"), ("key", "F9"),
    ("key", "F10"), ("wait", "F4  Keyword"),
    ("key", "F5"), ("wait", "F2  First Geo"),
    ("key", "F3"), ("key", "F7"), ("key", "F8"), ("key", "F9"),
    ("key", "F6"), ("wait", PROMPT), ("type", "canada"), ("key", "Enter"), ("gone", PROMPT),
    ("key", "F10"), ("wait", MAIN_LEGEND),
    ("key", "F9"), ("wait", "Name of database"), ("show", "profile"),
    ("key", "Space"), ("wait", MAIN_LEGEND),
    ("key", "F10"),
]


def drive(run, checks, ed, failures):
    """Plays the script until its end or kvmr's; returns the last key sent before the end."""
    last = "start-up"
    where = "main screen"
    run.past_notices(MAIN_LEGEND)
    for what, arg in SCRIPT:
        if run.ended():
            break
        # The last key kvmr read is the one it ended on: once its error handler runs it
        # waits for no key.
        if what == "key":
            if run.key(arg) is not False:
                last = "%s %s" % (where, arg)
        elif what == "type":
            if run.type(arg) is not False:
                last = "%s typing %s" % (where, arg)
        elif what == "wait":
            if not run.wait_for(arg) and not run.ended():
                failures.append("never showed %r" % arg)
            for mode in ("Item", "Name", "Keyword", "Geo"):
                if arg == "F2  First " + mode:
                    where = mode.upper()
            if arg in (MAIN_LEGEND, "F2  Item", "F3  Name", "F4  Keyword"):
                where = "main screen"
        elif what == "gone":
            if not run.wait_gone(arg) and not run.ended():
                failures.append("still shows %r" % arg)
        elif what == "show":
            for label, description, test in checks:
                if label != arg:
                    continue
                problem = [None]

                def holds():
                    problem[0] = test(run.screen(), ed)
                    return problem[0] is None
                if not run.wait(holds, 3.0):
                    failures.append("at %s: %s" % (arg, problem[0]))
    return last


# ---------------------------------------------------------------------------------------
# The read-only proof: what strace saw.

TRACED = "open,openat,openat2,creat,truncate,ftruncate,rename,renameat,renameat2,unlink," \
         "unlinkat,mkdir,mkdirat,link,linkat,symlink,symlinkat"
CHANGING_CALLS = re.compile(r"^(?:\d+\s+)?(creat|truncate|ftruncate|rename|renameat|renameat2|unlink|"
                            r"unlinkat|mkdir|mkdirat|link|linkat|symlink|symlinkat)\(")
# Traced with -y: a file opened in a folder held open names that folder after its descriptor.
OPEN_CALL = re.compile(r'^(?:\d+\s+)?(open|openat|openat2)\((?:(?:AT_FDCWD|\d+)(?:<((?:[^>\\]|\\.)*)>)?, )?'
                       r'"((?:[^"\\]|\\.)*)", ([^)]*)')
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE")


def trace_problems(trace_file, folder):
    """What is wrong in the trace, and how often each file of the folder was opened."""
    problems, opened = [], collections.Counter()
    with open(trace_file, errors="replace") as f:
        for line in f:
            if CHANGING_CALLS.match(line):
                problems.append("changes the file system: " + line.strip())
                continue
            m = OPEN_CALL.match(line)
            if not m:
                continue
            held, name, flags = m.group(2), m.group(3), m.group(4)
            if held and not name.startswith("/"):
                name = os.path.join(held, name)
            if any(flag in flags for flag in WRITE_FLAGS):
                problems.append("opens for writing: " + line.strip())
            if name.startswith(folder + "/") or name.startswith(os.path.realpath(folder) + "/"):
                opened[os.path.basename(name)] += 1
                if "O_RDONLY" not in flags:
                    problems.append("opens the edition not for reading only: " + line.strip())
    for name, n in opened.items():
        if n > 1:
            problems.append("opens %s %d times" % (name, n))
    return problems, opened


STRACE = shutil.which("strace")


def strace_usable():
    if STRACE is None:
        return "strace is not installed (make deps installs it)"
    r = subprocess.run([STRACE, "-f", "-qq", "-o", os.devnull, "-e", "trace=" + TRACED, "true"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return None if r.returncode == 0 else "strace cannot trace here: " + r.stderr.strip()


# ---------------------------------------------------------------------------------------
# One case.


def snapshot(folder):
    """Every entry under the folder: its type, mode and, for files, the hash of its bytes."""
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            p = os.path.join(root, name)
            st = os.lstat(p)
            digest = ""
            if stat.S_ISREG(st.st_mode):
                try:
                    with open(p, "rb") as f:
                        digest = hashlib.sha256(f.read()).hexdigest()
                except PermissionError:
                    digest = "unreadable %d %d" % (st.st_size, st.st_mtime_ns)
            elif stat.S_ISLNK(st.st_mode):
                digest = os.readlink(p)
            entries[os.path.relpath(p, folder)] = (stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), digest)
    st = os.lstat(folder)
    entries["."] = (stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), "")
    return entries


class Context:
    def __init__(self, kvmr, source, work, traced):
        self.kvmr = kvmr
        self.tool = os.path.join(os.path.dirname(kvmr), "kvmr-edition")
        self.sample = os.path.join(source, "editions", "sample")
        self.pairs = os.path.join(source, "data", "pairs.bin")
        self.work = work
        self.traced = traced
        self.term = terminal.Terminal(work, kvmr)
        self.root = os.geteuid() == 0
        self.nobody = None  # the command prefix that runs a command as nobody

    def become_nobody(self):
        """As root: makes the cases run as user nobody, with copies of the binaries where
        that user can reach them (the build may lie in a folder closed to it, as a clone
        under /root or in a folder made by mktemp does). None, or why it cannot be done."""
        if not self.root:
            return None  # the cases run as this user, to whom permissions mean something
        import pwd
        setpriv = shutil.which("setpriv")
        if setpriv is None:
            return "no setpriv to run as a user not root"
        try:
            who = pwd.getpwnam("nobody")
        except KeyError:
            return "no user nobody"
        prefix = [setpriv, "--reuid=%d" % who.pw_uid, "--regid=%d" % who.pw_gid, "--clear-groups", "--"]
        os.chmod(self.work, 0o755)
        binaries = os.path.join(self.work, "bin")
        os.mkdir(binaries)
        os.chmod(binaries, 0o755)
        copies = []
        for name in ("kvmr", "kvmr-edition"):
            copies.append(os.path.join(binaries, name))
            shutil.copy2(os.path.join(os.path.dirname(self.kvmr), name), copies[-1])
            os.chmod(copies[-1], 0o755)
        # Tried the way the cases run: that user's shell starts each binary, and reads a file
        # of the work folder. (setpriv itself may start a binary that user cannot reach.)
        probe = os.path.join(self.work, "probe")
        with open(probe, "w") as f:
            f.write("reachable\n")
        os.chmod(probe, 0o644)
        script = 'for b in "$@"; do "$b" --help >/dev/null || exit 1; done; test -r "$0"'
        run = self.term.start("probe", ["/bin/sh", "-c", script, probe, *copies], self.work, fake_time=False,
                              user="nobody")
        status = run.status() if run.wait_end(10.0) else None
        err = run.stderr().strip()
        run.close()
        os.remove(probe)
        if status != 0:
            return "user nobody cannot reach %s (is a folder above it closed to that user?): status %s %s" % (
                self.work, status, err[:200])
        self.kvmr = self.term.kvmr = os.path.join(binaries, "kvmr")
        self.tool = os.path.join(binaries, "kvmr-edition")
        self.nobody = prefix
        return None


def as_user(ctx, case, command):
    return (ctx.nobody + command) if case.nobody and ctx.nobody else command


def user_of(ctx, case):
    """The user the case's terminal runs as (the driver changes to it itself, so the
    preloaded clock's shared state is that user's own), or None."""
    return "nobody" if case.nobody and ctx.nobody else None


def first_line(text):
    return text.strip().split("\n")[0]


def play(run, checks, ed, failures, case, tag):
    """Drives one run through the script and judges how it ended."""
    ended_at = drive(run, checks, ed, failures)
    if not run.ended():
        run.key("F10")
        if not run.wait_end(5.0):
            failures.append("%s: kvmr did not end on the script's last F10" % tag)
    judge_run(run, case, failures, tag)
    run.close()
    return ended_at


def judge_run(run, case, failures, tag):
    if not run.wait_end(10.0):
        failures.append("%s: kvmr did not end" % tag)
        return
    status = run.status()
    err = run.stderr()
    mark = terminal.sanitizer_report(err)
    if mark:
        failures.append("%s: sanitizer report: %s" % (tag, mark))
    if status > 128:
        failures.append("%s: ended by signal %d" % (tag, status - 128))
    if not run.settings_kept():
        failures.append("%s: the terminal's settings were not put back" % tag)
    e = case.expect
    lines = [l for l in err.split("\n") if l]
    if isinstance(e, Ok):
        if status != 0:
            failures.append("%s: status %d, expected 0; stderr: %s" % (tag, status, err.strip()[:300]))
    elif isinstance(e, NoDatabase):
        if status != 1 or "no database in '" not in err or "-C DIR" not in err:
            failures.append("%s: status %d, stderr %r, expected 1 and words naming the folder and -C DIR"
                            % (tag, status, err[:300]))
        if "".join(run.screen()).strip():
            failures.append("%s: the terminal shows something: %r" % (tag, run.screen()[:3]))
    else:
        if status != 1:
            failures.append("%s: status %d, expected 1; stderr: %s" % (tag, status, err.strip()[:300]))
        head = "kvmr: run-time error %d " % e.number
        if not (len(lines) == 1 and lines[0].startswith(head) and
                (" at location %d " % e.location) in lines[0] and e.words in lines[0]):
            failures.append("%s: stderr %r, expected one line: %s... at location %d ...%s" %
                            (tag, err[:300], head, e.location, e.words))


def run_case(ctx, case):
    started = time.monotonic()
    failures = []
    home = os.path.join(ctx.work, case.name)
    folder = os.path.join(home, "edition")
    cwd = os.path.join(home, "cwd")
    os.makedirs(cwd)
    shutil.copytree(ctx.sample, folder)
    ed = Edition(folder, ctx.pairs)
    if case.nobody:  # the user must reach the folder
        os.chmod(home, 0o755)
        os.chmod(cwd, 0o777)
    if case.damage:
        case.damage(folder, ed)
    before = snapshot(home)

    observed = {}
    if ctx.traced:
        failures += traced_run(ctx, case, home, folder, cwd, ed)
    else:
        failures += tool_check(ctx, case, folder, observed)
        failures += plain_run(ctx, case, folder, cwd, ed, observed)
    after = snapshot(home)
    os.chmod(folder, 0o755)  # so the work folder can be removed, also by a user not root
    if before != after:
        changed = sorted(set(before.items()) ^ set(after.items()))
        failures.append("the folder changed: %s" % changed[:6])
    return case, failures, observed, time.monotonic() - started


def tool_check(ctx, case, folder, observed):
    """The edition tool's check: status and words."""
    failures = []
    tool = subprocess.run(as_user(ctx, case, [ctx.tool, "check", folder]), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace")
    report = (tool.stdout + tool.stderr).strip()
    mark = terminal.sanitizer_report(tool.stderr)
    if mark:
        failures.append("check: sanitizer report: " + mark)
    if case.check is None:
        if tool.returncode != 0:
            failures.append("check: status %d on a sound edition: %s" % (tool.returncode, report))
    elif tool.returncode != 1 or case.check not in report:
        failures.append("check: status %d, expected 1 and %r in: %s" % (tool.returncode, case.check, report[:1500]))
    observed["check"] = report.split("\n")[0][:100] if report else ""
    return failures


def plain_run(ctx, case, folder, cwd, ed, observed):
    """The browser through the key script, with the case's checks of its screens."""
    failures = []
    run = ctx.term.start(case.name, ctx.term.kvmr_command(["-C", folder]), cwd, user=user_of(ctx, case))
    observed["ended at"] = play(run, case.expect.checks, ed, failures, case, "terminal")
    if isinstance(case.expect, Error) and run.observed and observed["ended at"] != case.expect.at:
        failures.append("ended after %s, expected after %s" % (observed["ended at"], case.expect.at))
    observed["status"] = run.status()
    observed["stderr"] = first_line(run.stderr())
    return failures


def traced_run(ctx, case, home, folder, cwd, ed):
    """The browser through the key script under strace: the read-only proof. On today's
    date (the preloaded clock would be traced too), so the age notices come first."""
    failures = []
    trace_file = os.path.join(home, "strace.out")
    command = [STRACE, "-f", "-qq", "-y", "-o", trace_file, "-e", "trace=" + TRACED,
               *as_user(ctx, case, ctx.term.kvmr_command(["-C", folder]))]
    run = ctx.term.start(case.name + "-strace", command, cwd, ":detect_leaks=0", fake_time=False)
    play(run, (), ed, failures, case, "under strace")
    problems, opened = trace_problems(trace_file, folder)
    os.remove(trace_file)
    failures += ["under strace: " + p for p in problems[:5]]
    if isinstance(case.expect, Ok) and sorted(opened) != sorted(FILES + CARRIED):
        failures.append("under strace: the edition's files opened: %s" % dict(opened))
    return failures


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    kvmr, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    options = [a for a in sys.argv[3:] if a.startswith("--")]
    chosen = [a for a in sys.argv[3:] if not a.startswith("--")]
    traced, nobody = "--traced" in options, "--nobody" in options
    unknown = set(options) - {"--traced", "--nobody"}
    if unknown:
        sys.exit("unknown option %s\n%s" % (" ".join(sorted(unknown)), __doc__))
    cases = [c for c in CASES if (not chosen or c.name in chosen) and c.nobody == nobody]
    names = [c.name for c in CASES]
    assert len(names) == len(set(names)), "two cases share a name"
    if traced:
        why = strace_usable()
        if why:
            terminal.skip("the read-only proof: " + why)
    if not os.path.exists(os.path.join(os.path.dirname(kvmr), "kvmr-edition")):
        sys.exit("no kvmr-edition next to " + kvmr)
    work = tempfile.mkdtemp(prefix="kvmr-damage.")
    try:
        ctx = Context(kvmr, source, work, traced)
        why = ctx.become_nobody() if nobody else None
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    if why:
        shutil.rmtree(work, ignore_errors=True)
        terminal.skip("the cases of permissions as user nobody: " + why)
    started = time.monotonic()
    failed = 0
    rows = []
    jobs = int(os.environ.get("KVMR_DAMAGE_JOBS", "16"))
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
    try:
        for case, failures, observed, seconds in pool.map(lambda c: run_case(ctx, c), cases):
            verdict = "FAIL" if failures else "ok"
            print("%-24s %-7s %5.1fs  %s" % (case.name, verdict, seconds, case.expect.describe()))
            for f in failures:
                print("    " + f)
            if failures:
                failed += 1
            rows.append((case, observed, verdict))
    except BaseException:
        terminal.STOPPING.set()  # the cases running give up at once
        raise
    finally:
        pool.shutdown(wait=True, cancel_futures=True)
        ctx.term.stop()
        if os.environ.get("KVMR_DAMAGE_KEEP"):
            print("work folder kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    report = os.environ.get("KVMR_DAMAGE_REPORT")
    if report:
        with open(report, "w") as f:
            f.write("| case | damage | expected | observed | kvmr-edition check |\n|---|---|---|---|---|\n")
            for case, observed, verdict in rows:
                seen = "status %s after %s" % (observed.get("status"), observed.get("ended at"))
                if observed.get("status") == 1:
                    seen += ": " + (observed.get("stderr") or "")
                f.write("| %s | %s | %s | %s | %s |\n" % (case.name, case.what, case.expect.describe(), seen,
                                                        observed.get("check", "")))
    print("%d cases, %d failed, %.1f s" % (len(cases), failed, time.monotonic() - started))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
