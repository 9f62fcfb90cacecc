#!/usr/bin/python3
"""What a fixed set of keys costs a desktop editor in CPU: on a short C file, and on a 50 MB line
of real C headers joined by blanks against a 100-byte line of the same text.

    key_cpu.py --display :28 [--runs 3] [--peer geany[,featherpad...]] [--no-long] [--moves] [--giant]
               [--no-short] [--folder /var/tmp] -- PROGRAM [ARGS...]

Cases, each with fresh settings and a fresh copy of its file, once per run:
- short: 28 keys (moves and ten letters) on a small C file (short_ms);
- line: ten keys at the end of a 100-byte line (line_short_ms) and of a 50 MB one (line_long_ms),
  and their ratio; with --moves the ten keys are End, two letters, BackSpace, Home, two Right, a
  letter, BackSpace and End instead;
- giant (--giant): on a line of 1 GB of one letter, Ctrl+End and then a click on the text, each
  from the key until the program is quiet (its CPU time has not grown for half a second): wall
  time and CPU (giant_end_s, giant_end_cpu_s, giant_click_s, giant_click_cpu_s), and the peak
  memory (giant_peak_mb); the same on a line of 100 bytes (giant_short_...), which shows what
  xdotool's own start and the paint take; and Ctrl+End pressed as soon as the giant line's first
  bytes are drawn, while the line is still being scanned (giant_early_end_s, giant_early_end_cpu_s).
Each program starts in a fresh folder under --folder, which holds its file and is its working
folder (the one a file manager shows): a busy /tmp would be measured with the keys otherwise.
The keys go one at a time through xdotool; a case's CPU is what the program used from the first key
until it is at rest again, less what it uses at rest over as long (read just before the keys).
--peer runs other programs (names or paths, comma-separated; an earlier build, say) through the same
cases in the same run, in turn with PROGRAM, each where it is installed; the order turns round from
run to run. Prints one line per run and program, then the medians. CPU is read as in
xrun.py. Needs python3-xlib and xdotool; the display must run no window manager.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from open_many import parse_with_program  # noqa: E402
from open_big import wait_for_text  # noqa: E402
from xrun import Launched, cpu_between, cpu_threads, fresh_env, write_source  # noqa: E402

SHORT_KEYS = (["ctrl+Home"] + ["Down"] * 5 + ["End"] + list("abcdefghij") + ["Home"] + ["Right"] * 4 +
              ["Up"] * 3 + ["Left"] * 3)
assert len(SHORT_KEYS) == 28
LINE_KEYS = ["End", "x", "y", "z", "BackSpace", "BackSpace", "BackSpace", "Left", "Left", "Right"]
LINE_MOVES = ["End", "x", "y", "BackSpace", "Home", "Right", "Right", "z", "BackSpace", "End"]
GIANT_LINE = 1 << 30
KEY_GAP = 0.05  # seconds between two keys: each is painted before the next comes
LONG_LINE = 50 << 20



def joined_headers(length):
    """The C headers under /usr/include in name order, line breaks made blanks, joined by blanks
    and repeated up to length bytes."""
    out, size = [], 0
    for name in sorted(glob.glob("/usr/include/**/*.h", recursive=True)):
        try:
            with open(name, "rb") as f:
                text = f.read().replace(b"\r", b" ").replace(b"\n", b" ").replace(b"\0", b" ")
        except OSError:
            continue
        out.append(text + b" ")
        size += len(text) + 1
        if size >= length:
            break
    data = b"".join(out) or b"x = f(a[i], 1); "
    return (data * (length // len(data) + 1))[:length]


def at_rest(run, seconds=0.3, limit=0.002):
    """Waits until the program uses less than limit CPU seconds over seconds. Read per thread: the
    end of a busy thread (a file loaded in the background) must not look like rest."""
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        before = cpu_threads(run.proc.pid)
        time.sleep(seconds)
        if cpu_between(before, cpu_threads(run.proc.pid)) < limit:
            return


def keys_cost(run, keys):
    """CPU milliseconds the keys cost the program, its rest over as long taken off."""
    at_rest(run)
    span = len(keys) * KEY_GAP + 1.0
    rest = run.cpu_over(span)
    before, t0 = run.cpu(), time.monotonic()
    for k in keys:
        run.key(k)
        time.sleep(KEY_GAP)
    at_rest(run)
    used = run.cpu() - before
    return max(0.0, used - rest * (time.monotonic() - t0)) * 1e3


def until_quiet(run, act, window=0.1, limit=0.002, quiet=0.5):
    """Wall and CPU seconds from act until the program is quiet: the start of the first span of
    window seconds in which it used less than limit CPU seconds, followed by quiet seconds as
    calm (a blinking caret wakes it now and then for far less)."""
    t0, threads, used = time.monotonic(), cpu_threads(run.proc.pid), 0.0
    act()
    samples = []
    while True:
        now_threads = cpu_threads(run.proc.pid)
        used += cpu_between(threads, now_threads)
        threads = now_threads
        samples.append((time.monotonic(), used))
        time.sleep(0.005)
        now = samples[-1][0]
        # the earliest sample from which on every later window of the given span stayed calm
        calm = None
        for i in range(len(samples) - 1, -1, -1):
            t, c = samples[i]
            j = i
            while j + 1 < len(samples) and samples[j + 1][0] - t < window:
                j += 1
            if samples[j][1] - c >= limit:
                break
            calm = i
        if calm is not None and now - samples[calm][0] >= quiet:
            t, c = samples[calm]
            return max(0.0, t - t0), c


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return None


def giant_case(argv, display, length=GIANT_LINE, label="giant", early=False):
    with fresh_env(display) as env:
        path = os.path.join(env["HOME"], "giant.txt")
        with open(path, "wb") as f:
            chunk = b"a" * min(length, 1 << 20)
            for _ in range(length // len(chunk)):
                f.write(chunk)
        here = os.getcwd()
        os.chdir(env["HOME"])
        try:
            with Launched(argv + [path], env, timeout=300) as run:
                if run.ready is None:
                    return {}
                if not early:
                    at_rest(run, seconds=1.0)
                run.focus()
                if not early:
                    at_rest(run)
                r = {}
                if early:
                    # As soon as the first lines are drawn: the line is still being scanned.
                    if wait_for_text(run.display, time.monotonic() + 120) is None:
                        return {}
                    r[label + "_early_end_s"], r[label + "_early_end_cpu_s"] = until_quiet(
                        run, lambda: run.key("ctrl+End"))
                    return r
                r[label + "_end_s"], r[label + "_end_cpu_s"] = until_quiet(run, lambda: run.key("ctrl+End"))
                r[label + "_click_s"], r[label + "_click_cpu_s"] = until_quiet(run, lambda: run.click(300, 200))
                r[label + "_peak_mb"] = peak_mb(run.proc.pid)
                return r
        finally:
            os.chdir(here)


def run_case(argv, display, name, content, keys):
    with fresh_env(display) as env:
        path = os.path.join(env["HOME"], name)
        content(path)
        here = os.getcwd()
        os.chdir(env["HOME"])
        try:
            with Launched(argv + [path], env, timeout=300) as run:
                if run.ready is None:
                    return None
                at_rest(run, seconds=1.0)
                return keys_cost(run, keys)
        finally:
            os.chdir(here)


def measure(argv, display, long_line, line_keys, giant, short=True):
    def write(data):
        def make(path):
            with open(path, "wb") as f:
                f.write(data)
        return make

    r = {} if not short else {"short_ms": run_case(argv, display, "keys.c", write_source, SHORT_KEYS)}
    if long_line:
        r["line_short_ms"] = run_case(argv, display, "line.c", write(joined_headers(100)), line_keys)
        r["line_long_ms"] = run_case(argv, display, "line.c", write(long_line), line_keys)
        if r["line_short_ms"] and r["line_long_ms"] is not None:
            r["ratio"] = r["line_long_ms"] / max(r["line_short_ms"], 0.05)
    if giant:
        r.update(giant_case(argv, display, 100, "giant_short"))
        r.update(giant_case(argv, display))
        r.update(giant_case(argv, display, early=True))
    return r


def fmt(label, r):
    return f"program={label} " + " ".join(f"{k}={'-' if v is None else f'{v:.4g}'}" for k, v in r.items())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--peer", default="")
    ap.add_argument("--no-long", action="store_true")
    ap.add_argument("--moves", action="store_true")
    ap.add_argument("--giant", action="store_true")
    ap.add_argument("--no-short", action="store_true")
    ap.add_argument("--folder", default="/var/tmp")
    args, label = parse_with_program(ap, timeout=300)
    tempfile.tempdir = args.folder
    programs = [(label, args.program)]
    for peer in filter(None, args.peer.split(",")):
        if shutil.which(peer):
            programs.append((peer, [os.path.abspath(peer) if os.sep in peer else peer]))
    long_line = None if args.no_long else joined_headers(LONG_LINE)
    results = {p: [] for p, _ in programs}
    for i in range(args.runs):
        for p, argv in (programs if i % 2 == 0 else programs[::-1]):
            r = measure(argv, args.display, long_line, LINE_MOVES if args.moves else LINE_KEYS, args.giant,
                        not args.no_short)
            results[p].append(r)
            print(f"run={i + 1} " + fmt(p, r), flush=True)
    for p, runs in results.items():
        med = {k: statistics.median([r[k] for r in runs if r.get(k) is not None] or [float("nan")])
               for k in runs[0]}
        print("median " + fmt(p, med), flush=True)


if __name__ == "__main__":
    main()
