"""Runs kvmr in real terminals through kvmr_term, the tests' terminal driver: each run is a
pseudo-terminal of its own, 80x25, TERM=xterm-256color, a UTF-8 locale and the clock pinned
with libfaketime, its output read by libvterm. The driver keeps the run's exit status, its
stderr and the terminal's settings from before it ran, so a run can be judged after it has
ended: its status, its stderr, the settings put back.

Used by the end-to-end tests written in Python (damage_e2e, random_keys_e2e)."""

import glob
import json
import os
import platform
import signal
import subprocess
import sys
import threading
import time

SANITIZER_MARKS = ("runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer")

# The system calls in which kvmr waits for a key: poll(fds, 2, -1), or ppoll with no timeout.
WAIT_CALLS = {"x86_64": {"0": "read", "7": "poll", "271": "ppoll"},
              "aarch64": {"63": "read", "73": "ppoll"}}.get(platform.machine(), {})

# Set when the test is stopped: every wait gives up at once.
STOPPING = threading.Event()

# Before the first age threshold, so that no notice waits for a key at start-up.
DEFAULT_DATE = "1993-01-01 10:00:00"

# What ctest takes for a test that could not run here.
SKIPPED = 77


def skip(why):
    """Ends the test as skipped, saying why."""
    print("skipped: " + why)
    sys.exit(SKIPPED)


def faketime_library():
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"):
        found = glob.glob(pattern)
        if found:
            return found[0]
    return None


def driver_path(kvmr):
    """kvmr_term: named by KVMR_TERM (ctest sets it), or where the build puts it."""
    return os.environ.get("KVMR_TERM") or os.path.join(os.path.dirname(kvmr), "tests", "kvmr_term")


class Run:
    """One program in one terminal of the driver's."""

    def __init__(self, name, process):
        self.name = name
        self.driver = process
        self.lock = threading.Lock()
        self.child = self.request("pid")["pid"]  # the program the driver started
        self.process = None  # kvmr's own process id, found among the child's descendants
        self.exit_status = None
        self.observed = None  # whether kvmr's reads and waits can be seen (once it runs)
        self.closed = None  # what the run left, noted when it is closed: stderr, settings kept

    def request(self, *args):
        with self.lock:
            try:
                self.driver.stdin.write(json.dumps(args) + "\n")
                self.driver.stdin.flush()
                line = self.driver.stdout.readline()
            except (BrokenPipeError, ValueError):
                line = ""
        if not line:
            raise RuntimeError("%s: the terminal driver has gone" % self.name)
        reply = json.loads(line)
        if "error" in reply:
            raise RuntimeError("%s: %s" % (self.name, reply["error"]))
        return reply

    def ended(self):
        if self.exit_status is None and self.closed is None:
            self.exit_status = self.request("status")["status"]
        return self.exit_status is not None

    def status(self):
        return self.exit_status if self.ended() else None

    def stderr(self):
        return self.closed["stderr"] if self.closed else self.request("stderr")["text"]

    def settings_kept(self):
        return self.closed["kept"] if self.closed else self.request("settings_kept")["kept"]

    def screen(self):
        return self.request("screen")["rows"]

    def quiet(self, seconds=0.05):
        """Until no output has come for `seconds`. What kvmr writes reaches the terminal a
        moment after the write, later on a busy machine: kvmr may be waiting for the next key
        while the screen is still the one before."""
        self.request("quiet", seconds)

    def shows(self, text):
        return any(text in row for row in self.screen())

    # Keys are sent one at a time, each when kvmr has read the one before and waits again:
    # two keys that reach it together are one typed-ahead text, which no loop acts on.
    # Each returns whether kvmr was waiting for a key when it was sent, and so read it
    # (None where that cannot be seen). After a run-time error kvmr never waits again.
    def key(self, *keys):
        return self.send(*keys)

    def type(self, text):
        return self.send("-l", text)

    def gone(self):
        if self.ended():
            return True  # the driver has reaped it (or kvmr's parent has, in its tree)
        return self.process is not None and not os.path.exists("/proc/%d" % self.process)

    def send(self, *args):
        """Keys by name (Space, F1, Enter, Escape, BSpace, Up...), or "-l" and a text."""
        if self.pid() is None or self.gone():
            return False  # kvmr has ended
        before = self.reads()
        waiting = self.waiting() if before is not None else None
        if waiting is None and self.gone():
            return False
        if self.observed is None:
            self.observed = waiting is not None
        if args and args[0] == "-l":
            self.request("text", *args[1:])
        else:
            self.request("keys", *args)
        self.settle(before)
        return waiting

    def pid(self):
        """kvmr's process id: the driver's child or one of its descendants; None until it runs."""
        if self.process:
            return self.process
        children = {}
        comms = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
            comms[int(entry)] = comm
            children.setdefault(ppid, []).append(int(entry))
        todo = [self.child]
        while todo:
            pid = todo.pop()
            if comms.get(pid) == "kvmr":
                self.process = pid
                return pid
            todo += children.get(pid, [])
        return None

    def reads(self):
        """How many bytes kvmr has read, or None where that cannot be seen. (Not the number
        of reads: looking for signals reads an empty pipe, also while no key is read.)"""
        pid = self.pid()
        try:
            with open("/proc/%d/io" % pid) as f:
                for line in f:
                    if line.startswith("rchar:"):
                        return int(line.split()[1])
        except (OSError, TypeError):
            return None
        return None

    def waiting(self):
        """Whether kvmr waits for a key (None where that cannot be seen)."""
        pid = self.pid()
        try:
            with open("/proc/%d/syscall" % pid) as f:
                fields = f.read().split()
        except (OSError, TypeError):
            return None
        call = WAIT_CALLS.get(fields[0]) if fields else None
        if call is not None and not self.asleep(pid):
            # Stopped by a tracer on its way into or out of the call (its bytes may be read
            # already and the screen not yet drawn), or still running it: not waiting yet.
            return False
        if call == "read":
            # A wait with no end is a plain read of the terminal (of a copy of its descriptor).
            try:
                target = os.readlink("/proc/%d/fd/%d" % (pid, int(fields[1], 16)))
            except OSError:
                return False
            return target.startswith("/dev/pts/") or target.startswith("/dev/tty")
        if call == "poll":
            return int(fields[2], 16) == 2 and (int(fields[3], 16) & 0xFFFFFFFF) == 0xFFFFFFFF
        if call == "ppoll":
            return int(fields[2], 16) == 2 and int(fields[3], 16) == 0
        return False

    @staticmethod
    def asleep(pid):
        """Whether the process sleeps in the kernel (state S), as a wait for a key does."""
        try:
            with open("/proc/%d/stat" % pid) as f:
                stat = f.read()
        except OSError:
            return False
        return stat[stat.rindex(")") + 2:].startswith("S")

    def settle(self, before, seconds=10.0):
        """Until kvmr has read since `before` and waits for a key again, or has ended.
        Where its state cannot be seen, a pause has to do."""
        if before is None:
            time.sleep(0.1)
            return
        deadline = time.monotonic() + seconds
        pause = 0.002
        read = False
        while time.monotonic() < deadline and not self.ended() and not STOPPING.is_set():
            reads, waiting = self.reads(), self.waiting()
            if reads is None and self.gone():
                break  # it has just ended
            if reads is None or waiting is None:
                time.sleep(0.1)
                return
            read = read or reads > before
            if read and waiting:
                return
            time.sleep(pause)
            pause = min(pause * 1.5, 0.025)

    def wait(self, condition, seconds=10.0):
        """Until condition() holds or kvmr has ended; returns whether it held."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not STOPPING.is_set():
            if condition():
                return True
            if self.ended():
                return condition()
            time.sleep(0.05)
        return False

    def wait_for(self, text, seconds=10.0):
        return self.wait(lambda: self.shows(text), seconds)

    def wait_gone(self, text, seconds=10.0):
        return self.wait(lambda: not self.shows(text), seconds)

    def wait_end(self, seconds=15.0):
        deadline = time.monotonic() + seconds
        while not self.ended() and time.monotonic() < deadline and not STOPPING.is_set():
            time.sleep(0.03)
        return self.ended()

    def past_notices(self, main_text):
        """Answers the age notices, if any, until main_text shows or kvmr has ended."""
        prompt = "Press any key to return to the previous screen"
        for _ in range(5):
            self.wait(lambda: self.shows(main_text) or self.shows(prompt))
            if not self.shows(prompt):
                return
            shown = self.screen()
            self.key("Space")
            # The next notice, if any, shows the same prompt: it counts once it has replaced
            # this one.
            self.wait(lambda: self.screen() != shown)

    def close(self):
        """Ends the driver, and with it the program if it still runs. What the run left can
        still be asked after."""
        if self.closed is None:
            try:
                self.ended()
                self.closed = {"stderr": self.stderr(), "kept": self.settings_kept()}
            except RuntimeError:
                self.closed = {"stderr": "", "kept": False}
        try:
            self.driver.stdin.close()
        except (OSError, ValueError):
            pass
        try:
            self.driver.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.driver.kill()
            self.driver.wait()


class Terminal:
    """Starts runs in terminals of their own; `work` is the test's work folder."""

    def __init__(self, work, kvmr, date=DEFAULT_DATE):
        self.work = work
        self.kvmr = kvmr
        self.date = date
        self.driver = driver_path(kvmr)
        if not os.access(self.driver, os.X_OK):
            raise SystemExit("no terminal driver at %s (it is built with the tests)" % self.driver)
        if faketime_library() is None:
            skip("libfaketime is not installed (make deps installs faketime)")
        self.runs = []
        self.lock = threading.Lock()
        # Stopped from outside (Ctrl-C, a time limit), every run goes too.
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, self.on_signal)

    def on_signal(self, number, frame):
        # Only the main thread runs this. It unwinds to the caller's clean-up, which stops
        # the runs once no thread can start another.
        STOPPING.set()
        sys.exit(128 + number)

    def kvmr_command(self, args):
        return [self.kvmr, *args]

    def start(self, name, command, cwd, asan_options="", fake_time=True, user=None):
        """Starts `command` (a list, ending in kvmr_command's) in a new 80x25 terminal, in
        the folder `cwd`, as `user` if given (the test runs as root then). Without
        fake_time kvmr runs on today's date, and its age notices come first. `asan_options`
        are added to the sanitizer's options."""
        if STOPPING.is_set():
            raise RuntimeError("stopping")  # no new run would ever be stopped
        argv = [self.driver, "--cwd", cwd] + (["--user", user] if user else [])
        argv += ["--date", self.date] if fake_time else ["--no-fake-date"]
        if asan_options:
            own = ":verify_asan_link_order=0" if fake_time else ""
            argv += ["--env", "ASAN_OPTIONS=%s%s%s" % (os.environ.get("ASAN_OPTIONS", ""), own, asan_options)]
        process = subprocess.Popen([*argv, "--", *command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   text=True, encoding="utf-8", errors="replace", bufsize=1)
        run = Run(name, process)
        with self.lock:
            self.runs.append(run)
        return run

    def stop(self):
        with self.lock:
            runs, self.runs = self.runs, []
        for run in runs:
            run.close()


def sanitizer_report(text):
    """The lines of a sanitizer's report that say what it found, or None."""
    lines = [line for line in text.split("\n") if any(mark in line for mark in SANITIZER_MARKS)]
    return " / ".join(lines[:3]) if lines else None
