#!/bin/sh
# Strings grown by "R := R + ..." in a loop: the scripts of bench/script/append over 64 KiB, 1 MiB
# and 5 MiB of C headers, run by txbench and by the same program compiled with Free Pascal
# (fpc -O1, objfpc, the host stand-ins of scripthost.pas). Wall times of the whole process, the
# best of REPEAT runs (default 3, the machine may be shared), the outputs compared. A second
# txbench (an older build) is timed once beside them, each run of it ended after LIMIT seconds
# (default 120).
# usage: append.sh TXBENCH [OLD_TXBENCH [LIMIT]]
set -u
txbench=$1
old=${2:-}
limit=${3:-120}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v fpc > /dev/null 2>&1 || { echo "SKIP: Free Pascal (fpc) is not installed"; exit 77; }
find /usr/include -name '*.h' -type f | LC_ALL=C sort | xargs cat > "$work/all.h" 2> /dev/null
for size in 65536 1048576 5242880; do
    head -c $size "$work/all.h" > "$work/in$size.h"
    [ "$(wc -c < "$work/in$size.h")" -eq $size ] || { echo "FAIL: fewer than $size bytes of headers"; exit 1; }
done
repeat=${REPEAT:-3}
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
# The shortest of $repeat runs of the command, in seconds.
best() {
    b=
    k=0
    while [ $k -lt "$repeat" ]; do
        t0=$(now)
        "$@" > /dev/null 2>&1
        t=$(elapsed "$t0" "$(now)")
        b=$(awk -v a="$t" -v b="${b:-$t}" 'BEGIN { print (a < b) ? a : b }')
        k=$((k + 1))
    done
    echo "$b"
}
status=0
for script in "$here"/append/*.pas; do
    name=$(basename "$script" .pas)
    { printf '{$mode objfpc}{$H+}\nuses SysUtils, Classes, scripthost;\n'; cat "$script"; } > "$work/bench_$name.pp"
    fpc -l- -v0 -O1 -Fu"$here" -FU"$work" -o"$work/$name.bin" "$work/bench_$name.pp" > "$work/fpc.log" 2>&1 ||
        { cat "$work/fpc.log"; exit 1; }
    for size in 65536 1048576 5242880; do
        in=$work/in$size.h
        fpc_s=$(best "$work/$name.bin" "$in" "$work/theirs")
        ours_s=$(best "$txbench" script "$script" --input "$in" --output "$work/ours")
        same=yes
        cmp -s "$work/ours" "$work/theirs" || { same=no; status=1; }
        line="script=$name bytes=$size fpc_s=$fpc_s ours_s=$ours_s ratio=$(awk -v a="$ours_s" -v b="$fpc_s" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }') same=$same"
        if [ -n "$old" ]; then
            t3=$(now)
            if "$old" script "$script" --input "$in" --output "$work/older" --seconds "$limit" > /dev/null 2>&1; then
                line="$line old_s=$(elapsed "$t3" "$(now)")"
            else
                line="$line old_s=>$limit"
            fi
        fi
        echo "$line"
    done
done
exit $status
