#!/usr/bin/python3
"""Types 200 characters with xdotool into an editor that has a 100-line file open under an X
display, and reports the time from the first key until the window shows the last one painted.

    type_keys.py --display :19 [--runs 5] [--label NAME] -- PROGRAM [ARGS...]

The file is passed after ARGS. A first, untimed run finds the box of the window that typing changes; in the timed
runs that box is read with XGetImage every few milliseconds while the keys go in, and the end is
the first image from which on it shows only its settled images (read for two seconds after
typing, so that both phases of a blinking caret count). The time includes
xdotool's own (about 0.1 s for 200 keys), the same for every program. Prints one line per run
and the median as key=value pairs. Needs python3-xlib and xdotool; the display must run no
window manager. Each run starts with fresh settings and a fresh copy of the file.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from open_many import find_window, parse_with_program, stop_program, wait_for_pong  # noqa: E402

# Four lines of 49 characters with Return between them, then a last character: 200 keys. Return
# goes as its own key (xdotool types a line break as Linefeed, which some editors ignore).
LINES = ["the quick brown fox jumps over the lazy dog %02d ok" % i for i in range(4)]
LINES[-1] += "!"
TYPER = ["xdotool"]
for i, line in enumerate(LINES):
    if i:
        TYPER += ["key", "Return"]
    TYPER += ["type", "--delay", "0", line]
KEYS = sum(len(line) for line in LINES) + len(LINES) - 1
assert KEYS == 200


def make_file(path):
    with open(path, "w") as f:
        for i in range(100):
            f.write(f"line {i:3d}: some text of a small file, int x{i} = {i} * 7; /* note */\n")


def grab(w, box):
    x, y, width, height = box
    return w.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data


def changed_box(a, b, width, height):
    """The bounding box of the pixels that differ between two images of the whole window."""
    stride = len(a) // height
    rows = [r for r in range(height) if a[r * stride:(r + 1) * stride] != b[r * stride:(r + 1) * stride]]
    if not rows:
        return None
    left, right = width, -1
    for r in rows:
        ra, rb = a[r * stride:r * stride + width * 4], b[r * stride:r * stride + width * 4]
        cols = [c for c in range(width) if ra[c * 4:c * 4 + 4] != rb[c * 4:c * 4 + 4]]
        left, right = min(left, cols[0]), max(right, cols[-1])
    return left, rows[0], right - left + 1, rows[-1] - rows[0] + 1


def start_program(args, path, env, d):
    proc = subprocess.Popen(args.program + [path], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    w = find_window(d, proc.pid, time.monotonic() + args.timeout)
    if w is None or wait_for_pong(d, w, time.monotonic() + args.timeout) is None:
        return proc, None
    time.sleep(args.settle)
    subprocess.run(["xdotool", "windowfocus", "--sync", str(w.id)], env=env, check=True)
    time.sleep(0.5)
    return proc, w


def settled_images(w, box, seconds=2.0):
    """The images the box shows once typing is over: a blinking caret gives more than one."""
    seen = set()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        seen.add(hashlib.md5(grab(w, box)).digest())
        time.sleep(0.02)
    return seen


def calibrate(args, path, env):
    """Where the typed text shows: the box of what typing changes in the window (a first run,
    not timed), so that the timed runs read only that box and nothing else that may change."""
    d = xdisplay.Display(args.display)
    proc, w = start_program(args, path, env, d)
    try:
        if w is None:
            return None
        geom = w.get_geometry()
        whole = (0, 0, geom.width, geom.height)
        before = grab(w, whole)
        subprocess.run(TYPER, env=env, check=True)
        time.sleep(2.0)
        box = None
        end = time.monotonic() + 1.5
        while time.monotonic() < end:  # the caret's phases widen the box
            b = changed_box(before, grab(w, whole), geom.width, geom.height)
            if b and box:
                x0, y0 = min(box[0], b[0]), min(box[1], b[1])
                x1, y1 = max(box[0] + box[2], b[0] + b[2]), max(box[1] + box[3], b[1] + b[3])
                b = (x0, y0, x1 - x0, y1 - y0)
            box = b or box
            time.sleep(0.05)
        return box
    finally:
        stop_program(proc)
        d.close()


def run_once(args, path, env, box):
    d = xdisplay.Display(args.display)
    proc, w = start_program(args, path, env, d)
    try:
        if w is None:
            return None
        before = hashlib.md5(grab(w, box)).digest()
        frames = []
        start = time.monotonic()
        typer = subprocess.Popen(TYPER, env=env)
        if args.ping:
            # Until the window's event loop answers after the last key, painted or not.
            typer.wait()
            done = wait_for_pong(d, w, time.monotonic() + args.timeout)
            return None if done is None else done - start
        typed = None
        while typer.poll() is None or time.monotonic() - start < args.window:
            frames.append((time.monotonic(), hashlib.md5(grab(w, box)).digest()))
            if typed is None and typer.poll() is not None:
                typed = time.monotonic() - start
        settled = settled_images(w, box)
        if before in settled:
            return None  # the keys did not arrive
        if args.verbose:
            last = None
            for t, h in frames:
                if h != last:
                    print(f"  {t - start:.3f} {h.hex()[:8]}{' settled' if h in settled else ''}")
                    last = h
            print(f"  frames={len(frames)} settled={len(settled)} xdotool_done={typed:.3f}")
        # The end is where the box stops showing anything but its settled images.
        done = None
        for t, h in frames:
            if h not in settled:
                done = None
            elif done is None:
                done = t
        return None if done is None else done - start
    finally:
        stop_program(proc)
        d.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--settle", type=float, default=1.5, help="seconds after the window answers")
    ap.add_argument("--window", type=float, default=5, help="seconds of images read after the first key")
    ap.add_argument("--ping", action="store_true",
                    help="time until the window answers a _NET_WM_PING after the last key instead")
    ap.add_argument("--verbose", action="store_true", help="print when the window's image changed")
    args, label = parse_with_program(ap, timeout=60)
    times = []

    def fresh(config, template):
        # A caret that does not blink in GTK programs (fewer settled images); harmless elsewhere.
        os.makedirs(os.path.join(config, "gtk-3.0"))
        with open(os.path.join(config, "gtk-3.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-cursor-blink=false\n")
        path = os.path.join(config, "small.c")
        shutil.copy(template, path)
        # GSettings in memory: without a session bus dconf would try to start one at every write.
        return dict(os.environ, DISPLAY=args.display, XDG_CONFIG_HOME=config, HOME=config,
                    GSETTINGS_BACKEND="memory"), path

    with tempfile.TemporaryDirectory() as folder:
        template = os.path.join(folder, "template.c")
        make_file(template)
        box = None
        for _ in range(3):  # a key sent before the window took the focus is lost
            with tempfile.TemporaryDirectory() as config:
                env, path = fresh(config, template)
                box = calibrate(args, path, env)
            if box:
                break
        if box is None:
            sys.exit(f"{label}: typing changed nothing in the window")
        print(f"program={label} box={box[0]},{box[1]},{box[2]}x{box[3]}", flush=True)
        for run in range(args.runs):
            with tempfile.TemporaryDirectory() as config:
                env, path = fresh(config, template)
                t = run_once(args, path, env, box)
            print(f"program={label} run={run + 1} until={'answered' if args.ping else 'painted'} seconds=" + ("failed" if t is None else f"{t:.3f}"), flush=True)
            if t is not None:
                times.append(t)
    if not times:
        sys.exit(f"{label}: no run finished")
    what = "answered" if args.ping else "painted"
    print(f"program={label} keys={KEYS} until={what} runs={len(times)} median_s={statistics.median(times):.3f}")


if __name__ == "__main__":
    main()
