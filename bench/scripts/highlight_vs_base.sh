#!/usr/bin/env bash
# Highlighting, HTML export and typing of two builds in one run, rounds interleaved so that load
# on the machine falls on both alike: min and median seconds of each and new/base of the medians.
# Usage: bench/scripts/highlight_vs_base.sh BASE_BUILD NEW_BUILD [ROUNDS]   (Release, no sanitizers)
# Inputs: about 10 MB of C++ headers from /usr/include, joined in sorted order, and 10 MB of one
# dense C++ line repeated (the token walk's worst case: many short tokens).
set -euo pipefail
base=${1:?base build folder}
new=${2:?new build folder}
rounds=${3:-10}
dir=$(mktemp -d /tmp/highlight_vs_base.XXXXXX)
trap 'rm -rf "$dir"' EXIT

find /usr/include -name '*.h' | LC_ALL=C sort | xargs cat 2>/dev/null | head -c 10000000 \
  > "$dir/headers.cpp" || true
awk 'BEGIN { s = "int value = compute(alpha, beta) + 42; if (x < y) { call(\"text\", 3.5); } ";
  for (i = 0; i < 71332; i++) print s s }' > "$dir/dense.cpp"

seconds() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
stats() { sort -g | awk '{a[NR]=$1} END {printf "%s %s", a[1], a[int((NR+1)/2)]}'; }
declare -A runs
for round in $(seq "$rounds"); do
  for side in base new; do
    b=${!side}
    for f in headers dense; do
      runs[$side.highlight.$f]+="$("$b/bench/txbench" highlight Cpp "$dir/$f.cpp" | seconds seconds) "
      runs[$side.export.$f]+="$("$b/bench/txbench" export html Cpp "$dir/$f.cpp" "$dir/out.html" | seconds export_s) "
    done
    # microseconds of one typed character and repaint, in the 100- and the 1,000,000-line file
    typing=$("$b/bench/bench_typing" --benchmark_format=csv 2>/dev/null)
    for n in 100 1000000; do
      runs[$side.typing.$n]+="$(awk -F, -v n="$n" '$1 ~ "/" n "\"" {print $3}' <<< "$typing") "
    done
  done
done

echo "headers.cpp: $(wc -l < "$dir/headers.cpp") lines, $(stat -c %s "$dir/headers.cpp") bytes;" \
  "dense.cpp: $(wc -l < "$dir/dense.cpp") lines, $(stat -c %s "$dir/dense.cpp") bytes; $rounds rounds"
printf '%-22s %12s %12s %12s %12s %8s\n' step base_min base_median new_min new_median new/base
for step in highlight.headers highlight.dense export.headers export.dense typing.100 typing.1000000; do
  read -r bmin bmed <<< "$(tr ' ' '\n' <<< "${runs[base.$step]}" | grep . | stats)"
  read -r nmin nmed <<< "$(tr ' ' '\n' <<< "${runs[new.$step]}" | grep . | stats)"
  awk -v s="$step" -v a="$bmin" -v b="$bmed" -v c="$nmin" -v d="$nmed" \
    'BEGIN { printf "%-22s %12s %12s %12s %12s %8.3f\n", s, a, b, c, d, d / b }'
done
echo "(typing in microseconds, the rest in seconds; load: $(cut -d' ' -f1-3 /proc/loadavg))"
