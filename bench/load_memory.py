#!/usr/bin/env python3
"""Peak memory and load time of `txbench load` over three shapes of file: 200 MB and 1 GB of
ordinary text (lines of 20 to 78 letters and blanks, 50 bytes on average) and 10 million empty
lines. Several txbench builds run interleaved on the same files, so their figures compare:

    bench/load_memory.py [--runs N] [--dir DIR] TXBENCH [TXBENCH ...]

Prints one line per build and shape: peak RSS in MB, peak RSS / file size, load_s (median)."""
import argparse
import os
import random
import statistics
import subprocess
import sys


def make_text(path, lines):
    if os.path.exists(path):
        return
    print(f"writing {path} ...", file=sys.stderr)
    rnd = random.Random(12345)
    alphabet = " abcdefghijklmnopqrstuvwxyz"
    # A pool of lines, picked from at random: fast to write, still varied.
    pool = ["".join(rnd.choice(alphabet) for _ in range(rnd.randint(20, 78))) + "\n" for _ in range(4096)]
    with open(path + ".part", "w") as out:
        for _ in range(lines // 4096):
            out.write("".join(rnd.choice(pool) for _ in range(4096)))
    os.rename(path + ".part", path)


def make_empty(path, lines):
    if os.path.exists(path):
        return
    with open(path + ".part", "wb") as out:
        out.write(b"\n" * lines)
    os.rename(path + ".part", path)


def load(txbench, path):
    """One load in a process of its own: (peak RSS in bytes, load_s)."""
    proc = subprocess.run(["/usr/bin/time", "-f", "maxrss_kb=%M", txbench, "load", path],
                          capture_output=True, text=True)
    if proc.returncode != 0:
        sys.exit(f"{txbench} load {path} failed: {proc.stderr}")
    fields = dict(kv.split("=", 1) for kv in (proc.stdout + " " + proc.stderr).split() if "=" in kv)
    return int(fields["maxrss_kb"]) * 1024, float(fields["load_s"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--dir", default="/tmp")
    ap.add_argument("txbench", nargs="+")
    args = ap.parse_args()
    shapes = [
        ("text-200mb", os.path.join(args.dir, "txbench-mem-200mb.txt"), lambda p: make_text(p, 4096 * 977)),
        ("text-1gb", os.path.join(args.dir, "txbench-mem-1gb.txt"), lambda p: make_text(p, 4096 * 4883)),
        ("empty-10m", os.path.join(args.dir, "txbench-mem-empty10m.txt"), lambda p: make_empty(p, 10_000_000)),
    ]
    for _, path, make in shapes:
        make(path)
    for name, path, _ in shapes:
        size = os.path.getsize(path)
        # Interleaved, so that a busy machine slows every build alike.
        runs = {t: [] for t in args.txbench}
        for _ in range(args.runs):
            for txbench in args.txbench:
                runs[txbench].append(load(txbench, path))
        for txbench in args.txbench:
            peak = max(r[0] for r in runs[txbench])
            load_s = statistics.median(r[1] for r in runs[txbench])
            print(f"shape={name} bytes={size} txbench={txbench} peak_mb={peak / 1e6:.1f} "
                  f"peak_per_size={peak / size:.2f} load_s={load_s:.3f}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
