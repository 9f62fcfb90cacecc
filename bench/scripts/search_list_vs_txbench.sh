#!/usr/bin/env bash
# The extended search's listing of a file with 100,000 hits against `txbench search` on the same
# file, in one run: five alternating rounds, the median seconds of each and their ratios, for the
# first listing of a fresh process and for a repeated one (the median of five in one process).
# Usage: bench/scripts/search_list_vs_txbench.sh BUILD_DIR [BASE_BUILD_DIR]
# (Release builds without sanitizers; a base build, e.g. of the code before a change, is timed
# in the same rounds.)
set -euo pipefail
build=${1:?build folder}
base=${2:-}
file=$(mktemp /tmp/search_list.XXXXXX.txt)
trap 'rm -f "$file"' EXIT
# 200,000 lines of source-like text; every second one holds the word once.
awk 'BEGIN { for (i = 0; i < 200000; i++)
  if (i % 2) printf "    result = needle(value_%d, table[%d]) + offset;  // step %d\r\n", i, i % 97, i;
  else printf "    if (count_%d > limit) { total += count_%d * factor; }\r\n", i, i }' > "$file"
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
tx=(); list=(); again=(); blist=(); bagain=()
for round in 1 2 3 4 5; do
  tx+=("$("$build/bench/txbench" search needle "$file" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')")
  out=$("$build/bench/search_list" needle "$file")
  list+=("$(echo "$out" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')")
  again+=("$(echo "$out" | sed -n 's/.*repeated=\([0-9.]*\).*/\1/p')")
  if [ -n "$base" ]; then
    bout=$("$base/bench/search_list" needle "$file")
    blist+=("$(echo "$bout" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')")
    bagain+=("$(echo "$bout" | sed -n 's/.*repeated=\([0-9.]*\).*/\1/p')")
  fi
done
echo "file: $(wc -l < "$file") lines, $(stat -c %s "$file") bytes; $("$build/bench/txbench" search needle "$file" | cut -d' ' -f1); $out"
t=$(printf '%s\n' "${tx[@]}" | median); l=$(printf '%s\n' "${list[@]}" | median)
a=$(printf '%s\n' "${again[@]}" | median)
echo "txbench search median: $t s"
echo "extended listing median: $l s (first of the process), $a s (repeated)"
awk -v t="$t" -v l="$l" -v a="$a" 'BEGIN { printf "ratio: %.2f (first), %.2f (repeated)\n", l / t, a / t }'
if [ -n "$base" ]; then
  bl=$(printf '%s\n' "${blist[@]}" | median); ba=$(printf '%s\n' "${bagain[@]}" | median)
  echo "base listing median: $bl s (first of the process), $ba s (repeated)"
  awk -v t="$t" -v l="$bl" -v a="$ba" 'BEGIN { printf "base ratio: %.2f (first), %.2f (repeated)\n", l / t, a / t }'
fi
