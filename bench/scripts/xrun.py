"""Shared by the benchmarks that run a desktop program under an X display: starting it with fresh
settings, waiting until its window answers, and reading the CPU time it and its children used.

    from xrun import Launched, cpu_seconds, fresh_env

    with fresh_env(":27") as env:
        with Launched(["build-release/tessivo", "a.c"], env) as run:
            before = cpu_seconds(run.proc.pid)
            ...

CPU time is read from /proc/PID/task/*/schedstat (nanoseconds, per thread), summed over the
process and every process below it, so that it resolves far below the 10 ms tick of
/proc/PID/stat. A thread that ended before a reading no longer counts (what it used since the
last reading is lost); for a program at rest that is nothing.
"""
import contextlib
import os
import subprocess
import tempfile
import time

from Xlib import display as xdisplay

from open_many import find_window, stop_program, wait_for_pong


@contextlib.contextmanager
def fresh_env(display, base=None):
    """The environment for one run: the display and a fresh, empty home and settings folder
    (made in base, else in the system's temporary folder)."""
    with tempfile.TemporaryDirectory(dir=base) as home:
        yield dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))


def _children():
    kids = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        kids.setdefault(ppid, []).append(int(name))
    return kids


def process_tree(pid):
    """pid and every process started below it that still runs."""
    kids = _children()
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(kids.get(p, []))
    return tree


def cpu_threads(pid):
    """CPU time of each thread of the process tree under pid: {(pid, tid): seconds}."""
    times = {}
    for p in process_tree(pid):
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in tasks:
            try:
                with open(f"/proc/{p}/task/{t}/schedstat") as f:
                    times[(p, int(t))] = int(f.read().split()[0]) / 1e9
            except (OSError, ValueError, IndexError):
                pass
    return times


def cpu_seconds(pid):
    """CPU time (user and system) of the process tree under pid, in seconds."""
    return sum(cpu_threads(pid).values())


def cpu_between(before, after):
    """Seconds used between two cpu_threads readings: threads that ended meanwhile are left out
    rather than counted back."""
    return sum(t - before.get(k, 0.0) for k, t in after.items())


class Launched:
    """Starts a program in a session of its own and waits until its top-level window answers a
    ping: `ready` is the seconds from start until then (None when it did not come up within
    timeout), `window` the window. Leaving the block ends the program and all it started."""

    def __init__(self, argv, env, timeout=60.0, cwd=None):
        self.argv, self.env, self.timeout, self.cwd = argv, env, timeout, cwd

    def __enter__(self):
        self.display = xdisplay.Display(self.env["DISPLAY"])
        start = time.monotonic()
        self.proc = subprocess.Popen(self.argv, env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True, cwd=self.cwd)
        deadline = start + self.timeout
        self.window = find_window(self.display, self.proc.pid, deadline)
        done = None if self.window is None else wait_for_pong(self.display, self.window, deadline)
        self.ready = None if done is None else done - start
        # wait_for_pong took the root's redirect; hand it back, or new windows would not map.
        self.display.screen().root.change_attributes(event_mask=0)
        self.display.flush()
        return self

    def __exit__(self, *exc):
        stop_program(self.proc)
        self.display.close()
        return False

    def focus(self):
        """Gives the window the keyboard focus, as a window manager does: with none on the display
        no window has it, and an editor shows no caret."""
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window.id)], env=self.env, check=True)

    def key(self, *keys):
        """Sends keys to the window with xdotool (names as xdotool takes them, "F7", "ctrl+s")."""
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window.id), "key", *keys],
                       env=self.env, check=True)

    def click(self, x, y):
        """A left click at x, y of the window."""
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window.id), "mousemove", "--window",
                        str(self.window.id), str(x), str(y), "click", "1"], env=self.env, check=True)

    def cpu(self):
        return cpu_seconds(self.proc.pid)

    def cpu_over(self, seconds):
        """CPU seconds the program used in the next `seconds` of wall time, per second."""
        before, t0 = cpu_threads(self.proc.pid), time.monotonic()
        time.sleep(seconds)
        return cpu_between(before, cpu_threads(self.proc.pid)) / (time.monotonic() - t0)


# The small C file both timing scripts open.
def write_source(path):
    with open(path, "w") as f:
        f.write("#include <stdio.h>\n\n")
        for i in range(40):
            f.write(f"static int f{i}(int a) {{ return a * {i} + 1; }} /* {i} */\n")
        f.write('int main(void) { printf("%d\\n", f1(2)); return 0; }\n')
