#!/usr/bin/env python3
"""Key to screen: the browser against a floor that answers each key with the same bytes.

    bench/key_to_screen.py --browser build/kvmr [--edition DIR ...] [--keys N]

Each edition (the sample by default; DIR may be any edition folder, the 32,767-item one made
by tools/make_max_edition.py and kvmr-edition build among them) is run in pseudo-terminals at
80x25, TERM=xterm-256color, C.UTF-8, the clock pinned before any age notice, with N presses of
F3 in ITEM mode and N in NAME mode:

  1. under strace (when installed): the write(2) calls and bytes that reach the terminal per key;
  2. the browser, each key timed from its write to the last byte of the update it causes;
  3. the floor, a small C program compiled here, which reads a key and answers it with the
     bytes the browser sent for that key, in one write, timed the same way.

Prints per edition and key the writes, bytes and the median times, and the ratio of the
browser's median to the floor's: what the browser's own work adds to a key's way to the screen.
"""
import argparse
import glob
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import fcntl
import termios

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATE = "1992-11-01 12:00:00"
F = {2: b"\x1bOQ", 3: b"\x1bOR", 10: b"\x1b[21~"}

FLOOR_SOURCE = r"""
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
/* argv[1]: the updates, each a 4-byte length and its bytes; the first is the start screen. */
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* f = fopen(argv[1], "rb");
  if (!f) return 2;
  static char* update[100000];
  static unsigned length[100000];
  int n = 0;
  while (n < 100000 && fread(&length[n], 4, 1, f) == 1) {
    update[n] = malloc(length[n] ? length[n] : 1);
    if (fread(update[n], 1, length[n], f) != length[n]) return 2;
    ++n;
  }
  struct termios shell, modes;
  tcgetattr(0, &shell);
  modes = shell;
  modes.c_lflag &= ~(ICANON | ECHO);
  modes.c_iflag &= ~(IXON | ICRNL);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &modes);
  if (n > 0 && write(1, update[0], length[0]) < 0) return 1;
  for (int i = 1; i < n; ++i) {
    char key[64];
    if (read(0, key, sizeof key) <= 0) break;
    if (write(1, update[i], length[i]) < 0) return 1;
  }
  tcsetattr(0, TCSANOW, &shell);
  return 0;
}
"""


def faketime():
    found = glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + glob.glob("/usr/lib/faketime/libfaketime.so.1")
    return found[0] if found else None


class Pty:
    def __init__(self, argv):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG")) and k not in ("LINES", "COLUMNS")}
        env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
        lib = faketime()
        if lib:
            env.update(LD_PRELOAD=lib, FAKETIME="@" + DATE, FAKETIME_DONT_FAKE_MONOTONIC="1")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def read_quiet(self, quiet=0.15):
        out = b""
        while True:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return out
            try:
                out += os.read(self.fd, 65536)
            except OSError:
                return out

    def read_exactly(self, count, timeout=2.0):
        out = b""
        end = time.perf_counter() + timeout
        while len(out) < count:
            ready, _, _ = select.select([self.fd], [], [], max(0, end - time.perf_counter()))
            if not ready:
                raise RuntimeError("update short: %d of %d bytes" % (len(out), count))
            out += os.read(self.fd, 65536)
        return out

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def script(keys):
    """(name, key bytes) of every press: into ITEM mode, F3s, back, into NAME mode, F3s."""
    presses = [("enter", F[2])] + [("ITEM F3", F[3])] * keys + [("back", F[10]), ("enter", F[3])]
    return presses + [("NAME F3", F[3])] * keys


def record(browser, edition, presses, strace, log):
    argv = [browser, "-C", edition]
    if strace:
        argv = [strace, "-f", "-qq", "-e", "trace=write", "-e", "signal=none", "-o", log] + argv
    t = Pty(argv)
    updates = [t.read_quiet(0.5)]
    writes = [count_writes(log) if strace else None]
    for _, key in presses:
        os.write(t.fd, key)
        updates.append(t.read_quiet())
        if strace:
            time.sleep(0.02)
            writes.append(count_writes(log))
    t.close()
    return updates, writes


def count_writes(log):
    n = size = 0
    with open(log, errors="replace") as f:
        for line in f:
            if line.startswith("write(1, ") or " write(1, " in line:
                n += 1
                size += int(line.rsplit("= ", 1)[1].split()[0])
    return n, size


def timed(argv, presses, updates):
    t = Pty(argv)
    t.read_exactly(len(updates[0]), 5)
    times = {}
    for (name, key), update in zip(presses, updates[1:]):
        start = time.perf_counter()
        os.write(t.fd, key)
        t.read_exactly(len(update))
        times.setdefault(name, []).append(time.perf_counter() - start)
    t.close()
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--browser", default=os.path.join(ROOT, "build", "kvmr"))
    parser.add_argument("--edition", action="append")
    parser.add_argument("--keys", type=int, default=200)
    args = parser.parse_args()
    editions = args.edition or [os.path.join(ROOT, "editions", "sample")]
    strace = shutil.which("strace")
    work = tempfile.mkdtemp(prefix="kvmr-key-to-screen-")
    floor = os.path.join(work, "floor")
    with open(floor + ".c", "w") as f:
        f.write(FLOOR_SOURCE)
    subprocess.run(["cc", "-O2", "-o", floor, floor + ".c"], check=True)
    presses = script(args.keys)
    print("%-28s %-8s %8s %8s %10s %10s %6s" % ("edition", "key", "writes", "bytes", "browser", "floor", "ratio"))
    for edition in editions:
        log = os.path.join(work, "writes")
        updates, writes = record(args.browser, edition, presses, strace, log)
        update_file = os.path.join(work, "updates")
        with open(update_file, "wb") as f:
            for u in updates:
                f.write(struct.pack("I", len(u)) + u)
        browser_times = timed([args.browser, "-C", edition], presses, updates)
        floor_times = timed([floor, update_file], presses, updates)
        for name in ("ITEM F3", "NAME F3"):
            steps = [i for i, (n, _) in enumerate(presses) if n == name]
            if strace:
                per_key = [writes[i + 1][0] - writes[i][0] for i in steps]
                write_text = "%d-%d" % (min(per_key), max(per_key))
            else:
                write_text = "n/a"
            size = statistics.mean(len(updates[i + 1]) for i in steps)
            b = statistics.median(browser_times[name])
            fl = statistics.median(floor_times[name])
            print("%-28s %-8s %8s %8.0f %8.1fus %8.1fus %6.2f" % (
                os.path.basename(os.path.normpath(edition)), name, write_text, size, b * 1e6, fl * 1e6, b / fl))
    shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
