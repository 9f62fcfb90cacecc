#!/bin/bash
# Compares txbench diff with GNU diff on pairs of files: the line counts must agree with
# "diff -i -w --minimal" exactly, and the times (medians of alternating runs, warm cache) are
# printed with their ratios to plain "diff -i -w".
#
#   bench/diff/compare_gnu.sh TXBENCH BASE V2 [V2 ...]
#   RUNS=5 by default; OTHER=TXBENCH2 times a second txbench (another build, say the one before a
#   change) in the same rounds.
#
# TXBENCH must come from a Release build without sanitizers, e.g.
#   cmake -S . -B build-rel -G Ninja -DTX_SANITIZE=OFF -DTX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-rel --target txbench
# Inputs: bench/diff/make_inputs.py base BASE; bench/diff/make_inputs.py mutate BASE V2 0.01 1
set -euo pipefail
export LC_ALL=C

if [ $# -lt 3 ]; then
    sed -n '2,12p' "$0" >&2
    exit 2
fi
txbench=$1
base=$2
shift 2
runs=${RUNS:-5}
other=${OTHER:-}

seconds() { # command...: wall-clock seconds of one run, output discarded
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null || [ $? -eq 1 ] # diff answers 1 when the files differ
    t1=$(date +%s%N)
    awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.6f\n", ns / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status=0
for v2 in "$@"; do
    cat "$base" "$v2" >/dev/null # warm the cache
    line=$("$txbench" diff "$base" "$v2")
    adds=$(sed -n 's/.*adds=\([0-9]*\).*/\1/p' <<<"$line")
    deletes=$(sed -n 's/.*deletes=\([0-9]*\).*/\1/p' <<<"$line")
    modifies=$(sed -n 's/.*modifies=\([0-9]*\).*/\1/p' <<<"$line")
    ours=$((adds + deletes + 2 * modifies))
    gnu=$( (diff -i -w --minimal "$base" "$v2" || true) | grep -c '^[<>]' || true)
    verdict=equal
    if [ "$ours" != "$gnu" ]; then
        verdict=DIFFERENT
        status=1
    fi
    echo "$(basename "$v2"): txbench $line"
    echo "  changed lines: txbench $ours, diff --minimal $gnu ($verdict)"

    tx=() ot=() plain=() minimal=()
    for _ in $(seq "$runs"); do
        tx+=("$(seconds "$txbench" diff "$base" "$v2")")
        [ -n "$other" ] && ot+=("$(seconds "$other" diff "$base" "$v2")")
        plain+=("$(seconds diff -i -w "$base" "$v2")")
        minimal+=("$(seconds diff -i -w --minimal "$base" "$v2")")
    done
    mt=$(printf '%s\n' "${tx[@]}" | median)
    mp=$(printf '%s\n' "${plain[@]}" | median)
    mm=$(printf '%s\n' "${minimal[@]}" | median)
    printf '  median of %d runs: txbench %.3f s, diff %.3f s, diff --minimal %.3f s\n' "$runs" "$mt" "$mp" "$mm"
    awk -v t="$mt" -v p="$mp" -v m="$mm" \
        'BEGIN { printf "  ratio txbench/diff %.3f, txbench/diff --minimal %.3f\n", t / p, t / m }'
    if [ -n "$other" ]; then
        mo=$(printf '%s\n' "${ot[@]}" | median)
        awk -v o="$mo" -v p="$mp" 'BEGIN { printf "  other txbench %.3f s, ratio to diff %.3f\n", o, o / p }'
    fi
done
exit $status
