#!/usr/bin/env python3
"""Makes the inputs of the diff benchmark: a base text from the C headers of the machine and
second versions with a seeded share of deleted, inserted and changed lines.

  make_inputs.py base OUT [--size MB]          headers under /usr/include, sorted and joined
  make_inputs.py mutate BASE OUT RATE SEED     RATE: share of line positions touched (0.01)

The base keeps only lines of printable ASCII and tabs, so that ignoring blanks and case means
the same to both programs compared. Inserted and changed lines carry a random word that no
header line has, so each of them really differs.
"""
import os
import random
import re
import sys

PRINTABLE = re.compile(rb"^[\t\x20-\x7e]*$")


def make_base(out, size_mb):
    limit = size_mb * 1024 * 1024
    names = []
    for root, _dirs, files in os.walk("/usr/include"):
        names.extend(os.path.join(root, f) for f in files if f.endswith(".h"))
    names.sort()
    written = 0
    with open(out, "wb") as o:
        for name in names:
            try:
                with open(name, "rb") as f:
                    data = f.read()
            except OSError:
                continue
            for line in data.split(b"\n"):
                if not PRINTABLE.match(line):
                    continue
                o.write(line + b"\n")
                written += len(line) + 1
                if written >= limit:
                    return


def mutate(base, out, rate, seed):
    rng = random.Random(seed)
    with open(base, "rb") as f:
        lines = f.read().split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()

    def fresh():
        return b"zq%016x changed" % rng.getrandbits(64)

    result = []
    i = 0
    while i < len(lines):
        if rng.random() >= rate:
            result.append(lines[i])
            i += 1
            continue
        n = rng.randint(1, 3)
        kind = rng.randrange(3)
        if kind == 0:  # delete n lines
            i += n
        elif kind == 1:  # insert n lines before this one
            result.extend(fresh() for _ in range(n))
            result.append(lines[i])
            i += 1
        else:  # change n lines
            result.extend(fresh() for _ in range(min(n, len(lines) - i)))
            i += n
    with open(out, "wb") as o:
        o.write(b"".join(l + b"\n" for l in result))


def main(argv):
    if len(argv) >= 2 and argv[0] == "base":
        size = 20
        if len(argv) == 4 and argv[2] == "--size":
            size = int(argv[3])
        make_base(argv[1], size)
    elif len(argv) == 5 and argv[0] == "mutate":
        mutate(argv[1], argv[2], float(argv[3]), int(argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
