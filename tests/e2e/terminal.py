"""Runs kvmr in real terminals: panes of a private tmux server, 80x25, TERM=xterm-256color,
a UTF-8 locale and the clock pinned with libfaketime. Each pane runs kvmr through a small
wrapper that notes the terminal's settings (stty -g) before and after and kvmr's status, so
a run can be judged after it has ended: its status, its stderr, the settings put back.

Used by the end-to-end tests written in Python (damage_e2e, random_keys_e2e)."""

import glob
import os
import platform
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time

SANITIZER_MARKS = ("runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer")

# The system calls in which kvmr waits for a key: poll(fds, 2, -1), or ppoll with no timeout.
POLL_CALLS = {"x86_64": {"7": "poll", "271": "ppoll"}, "aarch64": {"73": "ppoll"}}.get(platform.machine(), {})

# Set when the test is stopped: every wait gives up at once.
STOPPING = threading.Event()

# Before the first age threshold, so that no notice waits for a key at start-up.
DEFAULT_DATE = "1993-01-01 10:00:00"

WRAPPER = """#!/usr/bin/env bash
out=$1
shift
stty -g >"$out.before"
"$@" 2>"$out.err"
echo $? >"$out.status.tmp"
stty -g >"$out.after"
mv "$out.status.tmp" "$out.status"
"""


def faketime_library():
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"):
        found = glob.glob(pattern)
        if found:
            return found[0]
    return None


class Run:
    """One kvmr in one pane. `out` is the prefix of the files the wrapper writes."""

    def __init__(self, terminal, name, out):
        self.terminal = terminal
        self.name = name
        self.pane = "=%s:" % name  # that session exactly: "-t name" also takes a longer name
        self.out = out
        self.process = None
        self.observed = None  # whether kvmr's reads and waits can be seen (once it runs)

    def ended(self):
        return os.path.exists(self.out + ".status")

    def status(self):
        with open(self.out + ".status") as f:
            return int(f.read().strip())

    def stderr(self):
        try:
            with open(self.out + ".err", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def settings_kept(self):
        with open(self.out + ".before") as b, open(self.out + ".after") as a:
            return b.read() == a.read()

    def screen(self):
        r = self.terminal.tmux("capture-pane", "-p", "-t", self.pane)
        return r.stdout.split("\n")[:25] if r.returncode == 0 else []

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
        return self.process is not None and not os.path.exists("/proc/%d" % self.process)

    def send(self, *args):
        if self.pid() is None or self.gone():
            return False  # kvmr has ended, though its wrapper may not have noted it yet
        before = self.reads()
        waiting = self.waiting() if before is not None else None
        if waiting is None and self.gone():
            return False
        if self.observed is None:
            self.observed = waiting is not None
        self.terminal.tmux("send-keys", "-t", self.pane, *args)
        self.settle(before)
        return waiting

    def pid(self):
        """kvmr's process id, found among the pane's descendants; None until it runs."""
        if self.process:
            return self.process
        r = self.terminal.tmux("display", "-p", "-t", self.pane, "#{pane_pid}")
        try:
            top = int(r.stdout.strip())
        except ValueError:
            return None
        children = {}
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
            children.setdefault(ppid, []).append((int(entry), comm))
        todo = [top]
        while todo:
            for pid, comm in children.get(todo.pop(), []):
                if comm == "kvmr":
                    self.process = pid
                    return pid
                todo.append(pid)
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
        call = POLL_CALLS.get(fields[0]) if fields else None
        if call == "poll":
            return int(fields[2], 16) == 2 and (int(fields[3], 16) & 0xFFFFFFFF) == 0xFFFFFFFF
        if call == "ppoll":
            return int(fields[2], 16) == 2 and int(fields[3], 16) == 0
        return False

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
            self.key("Space")  # the next notice, if any, shows the same prompt

    def close(self):
        self.terminal.tmux("kill-session", "-t", "=" + self.name)


class Reply:
    def __init__(self, lines, ok):
        self.stdout = "".join(line + "\n" for line in lines)
        self.returncode = 0 if ok else 1


class Control:
    """One tmux client in control mode: commands written to it one a line, each answered
    between %begin and %end (or %error). Much cheaper than a tmux process a command, which
    matters when dozens of panes are watched at once. Any thread may use it."""

    def __init__(self, argv, env):
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            [*argv, "-C", "new-session", "-s", "control", "-x", "80", "-y", "25", "sleep 1000000"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
            text=True, encoding="utf-8", errors="replace", bufsize=1)
        self.answer()  # to the command it was started with

    def answer(self):
        lines, inside = [], False
        for line in self.process.stdout:
            line = line.rstrip("\n")
            if not inside:
                inside = line.startswith("%begin ")  # what comes outside is notifications
            elif line.startswith("%end ") or line.startswith("%error "):
                return Reply(lines, line.startswith("%end "))
            else:
                lines.append(line)
        return Reply([], False)

    def run(self, args):
        for a in args:
            assert "'" not in a and "\n" not in a, "cannot pass %r to tmux" % a
        line = " ".join("'%s'" % a for a in args) + "\n"
        with self.lock:
            try:
                self.process.stdin.write(line)
                self.process.stdin.flush()
            except (BrokenPipeError, ValueError):
                return Reply([], False)
            return self.answer()

    def close(self):
        try:
            self.process.stdin.close()
        except (OSError, ValueError, RuntimeError):  # also when closed from a signal handler
            pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Terminal:
    """A private tmux server whose socket lives in `work` and goes with it."""

    def __init__(self, work, kvmr, date=DEFAULT_DATE):
        self.work = work
        self.kvmr = kvmr
        self.date = date
        self.socket = "kvmr-%d" % os.getpid()
        self.env = dict(os.environ, TMUX_TMPDIR=work)
        self.env.pop("TMUX", None)
        self.conf = os.path.join(work, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g status off\nset -g remain-on-exit on\nset -g exit-empty off\n"
                    "set -sg escape-time 0\n")
        self.wrapper = os.path.join(work, "run.sh")
        with open(self.wrapper, "w") as f:
            f.write(WRAPPER)
        self.faketime = faketime_library()
        if self.faketime is None:
            raise SystemExit("libfaketime not found (make deps installs faketime)")
        if shutil.which("tmux") is None:
            raise SystemExit("tmux not found (make deps installs it)")
        self.control = Control(self.argv(), self.env)  # starts the server
        # Stopped from outside (Ctrl-C, a time limit), the server and its panes go too.
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, self.on_signal)

    def on_signal(self, number, frame):
        # Only the main thread runs this. It unwinds to the caller's clean-up, which stops
        # the server once no thread can start another session.
        STOPPING.set()
        sys.exit(128 + number)

    def argv(self):
        return ["tmux", "-L", self.socket, "-f", self.conf]

    def tmux(self, *args):
        control = self.control
        return control.run(args) if control else Reply([], False)

    def kvmr_command(self, args, asan_options="", fake_time=True):
        """The environment and command line of kvmr itself. Without fake_time kvmr runs on
        today's date, and its age notices come first."""
        clock = ["LD_PRELOAD=" + self.faketime, "FAKETIME=@" + self.date,
                 "FAKETIME_DONT_FAKE_MONOTONIC=1"] if fake_time else []
        return ["env", "TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", *clock,
                "ASAN_OPTIONS=%s:verify_asan_link_order=0%s" % (os.environ.get("ASAN_OPTIONS", ""),
                                                               asan_options),
                self.kvmr, *args]

    def start(self, name, command, cwd):
        """Starts `command` (a list, ending in kvmr_command's) in a new 80x25 pane."""
        if STOPPING.is_set():
            raise RuntimeError("stopping")  # no new session would ever be stopped
        out = os.path.join(self.work, name)
        line = " ".join(shlex.quote(a) for a in ["bash", self.wrapper, out, *command])
        subprocess.run([*self.argv(), "new-session", "-d", "-s", name, "-x", "80", "-y", "25",
                        "-c", cwd, line], env=self.env, check=True)
        return Run(self, name, out)

    def stop(self):
        # The server first: its panes end with it, and so does the control client.
        subprocess.run([*self.argv(), "kill-server"], env=self.env, stderr=subprocess.DEVNULL)
        control, self.control = self.control, None
        if control:
            control.close()


def sanitizer_report(text):
    """The lines of a sanitizer's report that say what it found, or None."""
    lines = [line for line in text.split("\n") if any(mark in line for mark in SANITIZER_MARKS)]
    return " / ".join(lines[:3]) if lines else None
