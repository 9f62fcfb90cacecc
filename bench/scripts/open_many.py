#!/usr/bin/python3
"""Opens N small C files from the command line of an editor under an X display and reports the
time from the start until the window's event loop answers again (a _NET_WM_PING round trip),
that is, until every file is open and the window has been drawn.

    open_many.py --display :18 [--files 200] [--runs 5] -- PROGRAM [ARGS...]

The files are passed after ARGS. Prints one line per run and the median as key=value pairs.
Needs python3-xlib; the display must run no window manager (the script answers nothing itself).
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay, protocol


def make_files(folder, count):
    names = []
    for i in range(count):
        name = os.path.join(folder, f"unit{i:03d}.c")
        with open(name, "w") as f:
            f.write(f"/* unit {i} */\n#include <stdio.h>\n\n")
            for j in range(40):
                f.write(f"static int f{j}(int a) {{ return a * {j} + {i}; }} /* {j} */\n")
            f.write('int main(void) { printf("%d\\n", f1(2)); return 0; }\n')
        names.append(name)
    return names


def find_window(d, pid, deadline):
    """The top-level window of the process that takes part in WM_PROTOCOLS with _NET_WM_PING."""
    pid_atom = d.intern_atom("_NET_WM_PID")
    protocols = d.intern_atom("WM_PROTOCOLS")
    ping = d.intern_atom("_NET_WM_PING")
    root = d.screen().root
    while time.monotonic() < deadline:
        for w in root.query_tree().children:
            try:
                p = w.get_full_property(pid_atom, X.AnyPropertyType)
                if not p or p.value[0] != pid:
                    continue
                attrs = w.get_attributes()
                if attrs.map_state != X.IsViewable:
                    continue
                prot = w.get_full_property(protocols, X.AnyPropertyType)
                if prot and ping in prot.value:
                    return w
            except Exception:
                pass
        time.sleep(0.005)
    return None


def wait_for_pong(d, w, deadline):
    """Sends pings every 10 ms until one comes back to the root window."""
    protocols = d.intern_atom("WM_PROTOCOLS")
    ping = d.intern_atom("_NET_WM_PING")
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask | X.SubstructureRedirectMask)
    stamp = 1
    while time.monotonic() < deadline:
        ev = protocol.event.ClientMessage(window=w, client_type=protocols,
                                          data=(32, [ping, stamp, w.id, 0, 0]))
        w.send_event(ev, event_mask=0)
        d.flush()
        end = time.monotonic() + 0.010
        while time.monotonic() < end:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.ClientMessage and e.data[1][0] == ping:
                    return time.monotonic()
            time.sleep(0.001)
        stamp += 1
    return None


def stop_program(proc):
    """Ends the program and everything it started, asking first."""
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def run_once(args, names, env):
    d = xdisplay.Display(args.display)
    start = time.monotonic()
    proc = subprocess.Popen(args.program + names, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = start + args.timeout
    try:
        w = find_window(d, proc.pid, deadline)
        if w is None:
            return None
        done = wait_for_pong(d, w, deadline)
        return None if done is None else done - start
    finally:
        stop_program(proc)
        # The root's redirect mask is released with the connection.
        d.close()


def parse_with_program(ap, timeout):
    """The arguments every timing script takes, then PROGRAM [ARGS...] after "--"; answers the
    arguments and the label of the program."""
    ap.add_argument("--display", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--timeout", type=float, default=timeout)
    ap.add_argument("--label", default="")
    ap.add_argument("program", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    if args.program and args.program[0] == "--":
        args.program = args.program[1:]
    if not args.program:
        ap.error("no program")
    # Scripts start the program from folders of their own: a path given relative stays valid.
    if os.sep in args.program[0]:
        args.program[0] = os.path.abspath(args.program[0])
    return args, args.label or os.path.basename(args.program[0])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--files", type=int, default=200)
    args, label = parse_with_program(ap, timeout=120)
    env = dict(os.environ, DISPLAY=args.display)
    with tempfile.TemporaryDirectory() as folder:
        names = make_files(folder, args.files)
        times = []
        for run in range(args.runs):
            # Each run starts with fresh settings, so that no session or history carries over.
            with tempfile.TemporaryDirectory() as config:
                env["XDG_CONFIG_HOME"] = config
                env["HOME"] = config
                t = run_once(args, names, env)
            print(f"program={label} files={args.files} run={run + 1} seconds="
                  + ("failed" if t is None else f"{t:.3f}"), flush=True)
            if t is not None:
                times.append(t)
        if not times:
            sys.exit(f"{label}: no run finished")
        print(f"program={label} files={args.files} runs={len(times)} median_s={statistics.median(times):.3f}")


if __name__ == "__main__":
    main()
