"""ITEM mode's find in any text through the largest edition a folder can hold (32,767 items,
made by tools/make_max_edition.py and kvmr-edition build), in a real terminal, while kvmr is
starved of processor time and while keys arrive during its bell:

- starved: kvmr is stopped and continued every few milliseconds from the moment Enter is
  sent until well after the bell, as a machine under load may hold it back;
- a key during the bell: F3 is sent while kvmr sleeps out the bell, and must be read once the
  bell is over (the next item), not lost and not read twice.

Each find must end with the item unchanged, kvmr waiting for a key again; while it sleeps
out a bell and while it waits, it must use no processor time to speak of (a loop that never
waits would use all of it); at the end F10, F10 ends it with status 0 and the terminal's
settings put back.

usage: starved_find_e2e.py path/to/kvmr source-dir"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal  # noqa: E402

ROUNDS = 3
TEXT = "zebra"  # letters an item could hold, but none does: every find goes through all


def cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def sleeping_out_bell(run):
    """Whether kvmr waits on its signal pipe alone, as it does while the bell sounds."""
    try:
        with open("/proc/%d/syscall" % run.pid()) as f:
            fields = f.read().split()
    except (OSError, TypeError):
        return False
    return (bool(fields) and terminal.WAIT_CALLS.get(fields[0]) in ("poll", "ppoll") and
            int(fields[2], 16) == 1)


def make_edition(kvmr, source, work):
    items = os.path.join(work, "items.txt")
    edition = os.path.join(work, "edition")
    subprocess.run([sys.executable, os.path.join(source, "tools", "make_max_edition.py"), items],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(os.path.dirname(kvmr), "kvmr-edition"), "build", items, "--out",
                    edition], check=True, stdout=subprocess.DEVNULL)
    return edition


def item_box(run):
    return run.screen()[2][32:76].rstrip()


def starve(pid, stop):
    """Stops and continues kvmr until `stop` is set: 4 ms of every 5 stopped."""
    while not stop.is_set():
        try:
            os.kill(pid, signal.SIGSTOP)
            time.sleep(0.004)
            os.kill(pid, signal.SIGCONT)
        except ProcessLookupError:
            return
        time.sleep(0.001)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    kvmr, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="kvmr-starved.")
    term = None
    failures = []
    try:
        edition = make_edition(kvmr, source, work)
        cwd = os.path.join(work, "cwd")
        os.mkdir(cwd)
        term = terminal.Terminal(work, kvmr)
        run = term.start("starved", term.kvmr_command(["-C", edition]), cwd)
        run.past_notices("F10 Exit from this")
        if not run.wait_for("F10 Exit from this"):
            sys.exit("the main screen never came: %s" % run.stderr())
        if run.key("F2") is None:
            terminal.skip("kvmr's waits cannot be seen here (/proc/PID/syscall)")
        first = item_box(run)
        pid = run.pid()

        for n in range(ROUNDS):
            # Starved from Enter until the bell is over.
            run.key("/")
            run.type(TEXT)
            stop = threading.Event()
            starver = threading.Thread(target=starve, args=(pid, stop))
            starver.start()
            run.key("Enter")  # returns once kvmr has read it and waits for a key again
            time.sleep(0.5)
            stop.set()
            starver.join()
            os.kill(pid, signal.SIGCONT)
            if not run.wait(run.waiting, 20):
                failures.append("round %d, starved: kvmr does not wait for a key again" % n)
                break
            # The screen reaches the driver a moment after kvmr has drawn it.
            if not run.wait(lambda: item_box(run) == first, 5):
                failures.append("round %d, starved: the item moved to %r" % (n, item_box(run)))

            # F3 during the bell.
            run.key("/")
            run.type(TEXT)
            run.request("keys", "Enter")
            if not run.wait(lambda: sleeping_out_bell(run), 20):
                failures.append("round %d: kvmr never slept out a bell" % n)
                break
            run.request("keys", "F3")
            before = cpu_seconds(pid)
            time.sleep(0.2)
            if sleeping_out_bell(run) and cpu_seconds(pid) - before > 0.05:
                failures.append("round %d: %.2f s of processor time in 0.2 s of its bell" %
                                (n, cpu_seconds(pid) - before))
            if not run.wait(lambda: run.waiting() and item_box(run) != first, 20):
                failures.append("round %d: F3 typed during the bell was not read: %r" %
                                (n, item_box(run)))
                break
            second = item_box(run)
            run.key("F4")  # back to the first item for the next round
            if not run.wait(lambda: item_box(run) == first, 5):
                failures.append("round %d: F3 during the bell moved more than one item" % n)
            # Waiting costs nothing.
            before = cpu_seconds(pid)
            time.sleep(0.3)
            idle = cpu_seconds(pid) - before
            if idle > 0.03:
                failures.append("round %d: %.2f s of processor time in 0.3 s of waiting" % (n, idle))
            print("round %d: the item stayed %r, F3 in the bell went to %r" % (n, first, second))

        for key in ("F10", "F10"):
            if not run.ended():
                run.key(key)
        if not run.wait_end(15.0):
            failures.append("kvmr did not end on F10, F10")
        else:
            if run.status() != 0:
                failures.append("status %d, expected 0; stderr: %s" % (run.status(),
                                                                       run.stderr().strip()[:300]))
            mark = terminal.sanitizer_report(run.stderr())
            if mark:
                failures.append("sanitizer report: " + mark)
            if not run.settings_kept():
                failures.append("the terminal's settings were not put back")
    finally:
        if term:
            term.stop()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
