#!/usr/bin/python3
"""Opens one big file again and again in a running editor: the editor starts (single instance on,
in a fresh settings folder) with an empty file, then each open hands FILE over by a second start
of the program, waits until the file's first lines are drawn, and closes its tab with Ctrl+F4.
Reports per open the time from the second start until the text is drawn (shown_s), until that
start has ended (handover_s), and the first instance's CPU time for the open until it is idle
(cpu_s).

    reopen_big.py --display :18 [--opens 3] -- PROGRAM FILE

Needs python3-xlib and xdotool; the display must run no window manager. The settings file is
kelvra/<program name>.ini, as the program reads it.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from open_big import cpu_seconds, dark_pixels, parse_program_and_file, wait_for_text, wait_idle  # noqa: E402
from open_many import find_window, wait_for_pong  # noqa: E402
from Xlib import display as xdisplay  # noqa: E402


def wait_for_light(d, deadline):
    """Until the text area shows no text (the empty file's tab is in front again)."""
    while time.monotonic() < deadline:
        if dark_pixels(d) < 600:
            return True
        time.sleep(0.01)
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--opens", type=int, default=3)
    ap.add_argument("--quiet", type=float, default=0.5)
    args, program, name = parse_program_and_file(ap)
    program, name = os.path.abspath(program), os.path.abspath(name)
    home = tempfile.mkdtemp()
    config = os.path.join(home, "config")
    runtime = os.path.join(home, "run")
    os.makedirs(os.path.join(config, "kelvra"))
    os.mkdir(runtime, 0o700)
    with open(os.path.join(config, "kelvra", os.path.basename(program) + ".ini"), "w") as f:
        f.write("[Options]\nSingleInstance=1\n")
    empty = os.path.join(home, "empty.txt")
    open(empty, "w").close()
    env = dict(os.environ, DISPLAY=args.display, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, HOME=home)
    d = xdisplay.Display(args.display)
    start = time.monotonic()
    first = subprocess.Popen([program, empty], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    try:
        w = find_window(d, first.pid, start + 60)
        if not w or not wait_for_pong(d, w, start + 60):
            sys.exit("the window does not answer")
        wait_idle(first.pid, time.monotonic(), args.quiet)
        for i in range(1, args.opens + 1):
            cpu0 = cpu_seconds(first.pid)
            t0 = time.monotonic()
            second = subprocess.Popen([program, name], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            ended = []
            waiter = threading.Thread(target=lambda: (second.wait(), ended.append(time.monotonic())))
            waiter.start()
            shown = wait_for_text(d, t0 + 300)
            waiter.join()
            handover = ended[0]
            wait_idle(first.pid, time.monotonic(), args.quiet)
            nan = float("nan")
            print(f"open={i} shown_s={shown - t0 if shown else nan:.3f} handover_s={handover - t0:.3f} "
                  f"cpu_s={cpu_seconds(first.pid) - cpu0:.3f}", flush=True)
            subprocess.run(["xdotool", "windowfocus", "--sync", str(w.id)], env=env, check=True)
            subprocess.run(["xdotool", "key", "ctrl+F4"], env=env, check=True)
            if not wait_for_light(d, time.monotonic() + 30):
                sys.exit("the big file's tab did not close")
            wait_idle(first.pid, time.monotonic(), args.quiet)
    finally:
        os.killpg(first.pid, signal.SIGTERM)
        first.wait()
        d.close()


if __name__ == "__main__":
    main()
