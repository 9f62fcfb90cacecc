#!/usr/bin/python3
"""Starts an editor with one big file under an X display and reports the time until its window
answers a _NET_WM_PING (the event loop runs), the time until text is drawn in the editor's text
area (a big file loads in steps, so the window answers before its text arrives) and the time until
the program's CPU time stops growing (idle for --quiet seconds), with that CPU time and the peak
resident memory of the process (VmHWM).

    open_big.py --display :18 -- PROGRAM FILE

Needs python3-xlib; the display must run no window manager.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from open_many import find_window, wait_for_pong  # noqa: E402
from Xlib import X, display as xdisplay  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def wait_idle(pid, start, quiet):
    """The moment after start when the CPU time last grew, once it has not grown for quiet s."""
    last = cpu_seconds(pid)
    last_change = time.monotonic()
    while time.monotonic() - last_change < quiet:
        time.sleep(0.01)
        now = cpu_seconds(pid)
        if now != last:
            last = now
            last_change = time.monotonic()
    return last_change - start, last


TEXT_BOX = (250, 125, 400, 150)
DARK = bytes(int(v < 100) for v in range(256))


def dark_pixels(d, box=TEXT_BOX):
    """The dark pixels in the area box (x, y, w, h of the root; the window is at 0,0 without a
    window manager), a part of the editor's text area."""
    x, y, w, h = box
    data = d.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
    # Per channel a bit per pixel, and them together: a few ms faster than a loop in Python,
    # which would delay every sample.
    both = -1
    for channel in range(3):
        both &= int.from_bytes(data[channel::4].translate(DARK), "little")
    return bin(both).count("1")


def wait_for_text(d, deadline, box=TEXT_BOX, dark=600):
    """The moment the area box holds more than dark dark pixels after it was seen light: the
    first lines of the file are drawn over the empty placeholder tab (before the window is drawn,
    the area is black). None when the area never showed light within 10 s (a small file drawn
    with the window)."""
    seen_light = False
    light_deadline = time.monotonic() + 10  # a small file is drawn at once: no light state to wait for
    while time.monotonic() < deadline and (seen_light or time.monotonic() < light_deadline):
        count = dark_pixels(d, box)
        if not seen_light:
            seen_light = count < dark
        elif count > dark:
            return time.monotonic()
        time.sleep(0.01)
    return None


def parse_program_and_file(ap):
    """The options of ap with --display, then PROGRAM FILE after "--"."""
    ap.add_argument("--display", required=True)
    ap.add_argument("rest", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    rest = args.rest[1:] if args.rest and args.rest[0] == "--" else args.rest
    if len(rest) != 2:
        ap.error("PROGRAM FILE")
    return args, rest[0], rest[1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quiet", type=float, default=1.0)
    args, program, name = parse_program_and_file(ap)
    config = tempfile.mkdtemp()
    env = dict(os.environ, DISPLAY=args.display, XDG_CONFIG_HOME=config, HOME=config)
    d = xdisplay.Display(args.display)
    start = time.monotonic()
    proc = subprocess.Popen([program, name], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        w = find_window(d, proc.pid, start + 300)
        pong = wait_for_pong(d, w, start + 300) if w else None
        shown = wait_for_text(d, start + 300) if w else None
        idle, cpu0 = wait_idle(proc.pid, start, args.quiet)
        nan = float("nan")
        print(f"program={os.path.basename(program)} answers_s={pong - start if pong else nan:.3f} "
              f"shown_s={shown - start if shown else nan:.3f} busy_s={idle:.3f} cpu_s={cpu0:.3f} "
              f"peak_mb={peak_mb(proc.pid):.0f}", flush=True)
    finally:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait()
        d.close()


if __name__ == "__main__":
    main()
