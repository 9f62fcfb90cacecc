#!/usr/bin/env bash
# The search engine against grep -c on one file, in one run: warms the cache, then alternating
# rounds; prints the medians and the ratios. txbench's own figure is the search over the loaded
# lines (its seconds=); grep's is its whole run, reading included. A second txbench (another
# build, say the one before a change) may be timed in the same rounds.
# Usage: bench/scripts/search_vs_grep.sh TXBENCH FILE WORD [OTHER_TXBENCH]
# RUNS=5 by default. Both txbench builds should be Release builds without sanitizers.
set -euo pipefail
txbench=${1:?txbench path}
file=${2:?file}
word=${3:?word}
other=${4:-}
runs=${RUNS:-5}
export LC_ALL=C

scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
wall() { # command...: wall seconds of one run; not to /dev/null, where grep stops at the first match
  local s e
  s=$(date +%s%N); "$@" >"$scratch" || [ $? -eq 1 ]; e=$(date +%s%N) # grep answers 1 for no match
  awk -v ns=$((e - s)) 'BEGIN { printf "%.6f\n", ns / 1e9 }'
}
engine() { "$@" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cat "$file" >/dev/null
for mode in case nocase; do
  flag=() gflag=()
  [ $mode = case ] && flag=(--case) || gflag=(-i)
  echo "$mode: txbench $("$txbench" search "$word" "$file" "${flag[@]}"), grep -c${gflag[*]:+ -i} $(grep -c "${gflag[@]}" -- "$word" "$file" || true) lines"
  declare -a tx=() ot=() gr=()
  for _ in $(seq "$runs"); do
    tx+=("$(engine "$txbench" search "$word" "$file" "${flag[@]}")")
    [ -n "$other" ] && ot+=("$(engine "$other" search "$word" "$file" "${flag[@]}")")
    gr+=("$(wall grep -c "${gflag[@]}" -- "$word" "$file")")
  done
  mt=$(printf '%s\n' "${tx[@]}" | median)
  mg=$(printf '%s\n' "${gr[@]}" | median)
  printf '  median of %d runs: txbench %.3f s, grep -c%s %.3f s, ratio %.2f\n' "$runs" "$mt" "${gflag[*]:+ -i}" "$mg" \
    "$(awk -v a="$mt" -v b="$mg" 'BEGIN { print a / b }')"
  if [ -n "$other" ]; then
    mo=$(printf '%s\n' "${ot[@]}" | median)
    printf '  other txbench %.3f s, ratio to grep %.2f\n' "$mo" "$(awk -v a="$mo" -v b="$mg" 'BEGIN { print a / b }')"
  fi
done
