#!/usr/bin/python3
"""What a desktop editor costs when nobody uses it: the time and CPU to a quiet window, and the CPU
per second it takes at rest with a small file open, in a quiet folder and in a busy one.

    idle_cpu.py --display :27 [--runs 3] [--settle 20] [--measure 20] [--toggle-files F7]
                [--peer geany] [--peer OTHER-BUILD/tessivo] [--start-only] -- PROGRAM [ARGS...]

Phases, each with fresh settings, once per run:
- start: PROGRAM without a file, from the start until its window answers a ping (start_s) and the
  CPU used by then (start_cpu_ms), then the CPU per second over the next two seconds (after_ms_s);
- quiet: a small C file in a folder where nothing happens (made under --base, /var/tmp, where the fresh
  home folders go too: a file manager shows them and the folders above them); the program starts in that folder; after --settle seconds without input
  the CPU over --measure seconds (quiet_ms_s);
- busy: the same file among 150 others in a folder where a second process makes or removes a file
  35 times a second (busy_ms_s); with --toggle-files the key is sent then (for tessivo F7, which
  hides or shows the file manager) and the rest measured again (busy_toggled_ms_s).
--peer (repeatable) runs another program through the same phases in the same run, alternating
with PROGRAM, where it is installed; another build of PROGRAM (same file name) gets the toggle key
too. --start-only runs the start phase alone (a few seconds a run, so that start-up can be
measured over many runs). Prints one line per run and program, then the medians.
CPU is read as in xrun.py (all threads and child processes). Needs python3-xlib and xdotool;
the display must run no window manager, and must not reset when its last client leaves (Xvfb
-noreset): between two runs nobody holds it, and a start that meets the reset is refused.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from open_many import parse_with_program  # noqa: E402
from xrun import Launched, fresh_env, write_source  # noqa: E402

CHURN = r"""
import os, sys, time
folder, rate = sys.argv[1], float(sys.argv[2])
step, n = 1.0 / rate, 0
nxt = time.monotonic()
while True:
    name = os.path.join(folder, "build%03d.o" % (n // 2 % 50))
    if n % 2 == 0:
        with open(name, "w") as f:
            f.write("x" * 100)
    else:
        try:
            os.remove(name)
        except OSError:
            pass
    n += 1
    nxt += step
    time.sleep(max(0.0, nxt - time.monotonic()))
"""



def start_phase(argv, display, base):
    with fresh_env(display, base) as env, Launched(argv, env, cwd=env["HOME"]) as run:
        if run.ready is None:
            return None
        started = run.cpu()
        return {"start_s": run.ready, "start_cpu_ms": started * 1e3, "after_ms_s": run.cpu_over(2.0) * 1e3}


def rest_phase(argv, display, folder, args, toggle):
    name = os.path.join(folder, "main.c")
    write_source(name)
    # Started in the file's folder, as from a shell there: a file manager shows it.
    with fresh_env(display, args.base) as env, Launched(argv + [name], env, cwd=folder) as run:
        if run.ready is None:
            return None
        run.focus()
        time.sleep(args.settle)
        out = {"ms_s": run.cpu_over(args.measure) * 1e3}
        if toggle:
            run.key(toggle)
            time.sleep(args.settle)
            out["toggled_ms_s"] = run.cpu_over(args.measure) * 1e3
        return out


def busy_phase(argv, display, args, toggle):
    with tempfile.TemporaryDirectory(dir=args.base) as folder:
        for i in range(150):
            with open(os.path.join(folder, f"unit{i:03d}.c"), "w") as f:
                f.write(f"int u{i};\n")
        churn = subprocess.Popen([sys.executable, "-c", CHURN, folder, str(args.rate)])
        try:
            return rest_phase(argv, display, folder, args, toggle)
        finally:
            churn.kill()
            churn.wait()


def run_program(argv, args, toggle):
    row = {}
    s = start_phase(argv, args.display, args.base)
    if s:
        row.update(s)
    if args.start_only:
        return row
    with tempfile.TemporaryDirectory(dir=args.base) as folder:
        q = rest_phase(argv, args.display, folder, args, None)
    if q:
        row["quiet_ms_s"] = q["ms_s"]
    b = busy_phase(argv, args.display, args, toggle)
    if b:
        row["busy_ms_s"] = b["ms_s"]
        if "toggled_ms_s" in b:
            row["busy_toggled_ms_s"] = b["toggled_ms_s"]
    return row


def fmt(row):
    return " ".join(f"{k}={v:.3f}" if k == "start_s" else f"{k}={v:.2f}" for k, v in row.items())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--settle", type=float, default=20.0)
    ap.add_argument("--measure", type=float, default=20.0)
    ap.add_argument("--rate", type=float, default=35.0)
    # The folders above the file's and the home folder are shown in a file manager too: a quiet
    # place for them.
    ap.add_argument("--base", default="/var/tmp")
    ap.add_argument("--toggle-files", default="")
    ap.add_argument("--peer", action="append", default=[])
    ap.add_argument("--start-only", action="store_true")
    args, label = parse_with_program(ap, timeout=60)
    if os.sep in args.program[0]:  # the program runs in other folders
        args.program[0] = os.path.abspath(args.program[0])
    programs = [(label, args.program, args.toggle_files)]
    for peer in args.peer:
        if shutil.which(peer):
            # Another build of the same program takes the same toggle key.
            same = os.path.basename(peer) == os.path.basename(args.program[0])
            programs.append((peer, [os.path.abspath(peer) if os.sep in peer else peer],
                             args.toggle_files if same else ""))
    rows = {p[0]: [] for p in programs}
    for run in range(args.runs):
        for name, argv, toggle in programs:
            row = run_program(argv, args, toggle)
            print(f"program={name} run={run + 1} {fmt(row)}", flush=True)
            rows[name].append(row)
    for name, _, _ in programs:
        keys = {k for r in rows[name] for k in r}
        med = {k: statistics.median(r[k] for r in rows[name] if k in r) for k in sorted(keys)}
        print(f"program={name} runs={len(rows[name])} median {fmt(med)}", flush=True)


if __name__ == "__main__":
    main()
