#!/bin/sh
# Runs every script of a folder through txbench and through Free Pascal (objfpc, long strings,
# the host routines as stand-ins) and compares the buffers they leave. Line breaks are compared
# as LF: a string list's Text ends its lines with CR LF here and with LF in Free Pascal.
# Every case must compile with both, except one with a NAME.errors file beside it: that one both
# must refuse, on the same lines, and each line "Meldung: TEXT" of that file names a text one of
# our messages must hold. Exit 77 when Free Pascal is not installed.
# usage: compare.sh TXBENCH CASES_DIR [INPUT_FILE]
set -u
if ! command -v fpc > /dev/null 2>&1; then
    echo "SKIP: Free Pascal (fpc) is not installed; scripts/setup installs fp-compiler"
    exit 77
fi
txbench=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cases=$(cd "$2" && pwd)
input=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pass=0
fail=0
for script in "$cases"/*.pas; do
    name=$(basename "$script" .pas)
    in=$input
    [ -z "$in" ] && [ -f "$cases/$name.in" ] && in=$cases/$name.in
    : > "$work/empty"
    [ -z "$in" ] && in=$work/empty
    # Both run in the work folder, where a case may make its files.
    (cd "$work" && "$txbench" script "$script" --input "$in" --output "$work/$name.ours") > /dev/null 2> "$work/$name.err"
    ours=$?
    # The Free Pascal program: the script with the mode, the units and the stand-ins put in front
    # of its declarations (after "program X;" when it has one). Its file name must not be that of
    # a unit it uses.
    awk 'BEGIN { head = "{$mode objfpc}{$H+}\nuses SysUtils, Classes, DateUtils, Math, StrUtils, scripthost;\n"; done = 0 }
         !done && tolower($0) ~ /^[ \t]*program[ \t]/ { print; print head; done = 1; next }
         !done { print head; done = 1 }
         { print }' "$script" > "$work/case_$name.pp"
    if [ -f "$cases/$name.errors" ]; then
        # A script both must refuse, on the same lines: with range checks on, Free Pascal makes its
        # warnings about constants out of range errors, as they are here.
        shift=$(( $(wc -l < "$work/case_$name.pp") - $(wc -l < "$script") ))
        fpc -l- -v0 -Cr -Fu"$here" -FU"$work" -o"$work/$name.bin" "$work/case_$name.pp" > "$work/$name.fpc" 2>&1
        mine=$(sed -n 's/^\[Fehler\] (\([0-9]*\):.*/\1/p' "$work/$name.err" | sort -n | tr '\n' ' ')
        other=$(sed -n 's/^[^(]*(\([0-9]*\),[0-9]*) Error:.*/\1/p' "$work/$name.fpc" |
            awk -v d="$shift" '{ print $1 - d }' | sort -n | tr '\n' ' ')
        missing=$(sed -n 's/^Meldung: //p' "$cases/$name.errors" | while IFS= read -r want; do
            grep -qF -- "$want" "$work/$name.err" || echo "$want"
        done)
        if [ $ours -eq 1 ] && [ -n "$mine" ] && [ "$mine" = "$other" ] && [ -z "$missing" ]; then
            pass=$((pass + 1))
            echo "PASS $name"
        else
            fail=$((fail + 1))
            echo "FAIL $name: refused on lines [$mine] here, [$other] in Free Pascal${missing:+; no message holds: $missing}"
            cat "$work/$name.err"
        fi
        continue
    fi
    if ! fpc -l- -v0 -Fu"$here" -FU"$work" -o"$work/$name.bin" "$work/case_$name.pp" > "$work/$name.fpc" 2>&1; then
        fail=$((fail + 1))
        echo "FAIL $name: Free Pascal does not compile it"
        head -20 "$work/$name.fpc"
        continue
    fi
    (cd "$work" && "$work/$name.bin" "$in" "$work/$name.theirs") > /dev/null 2>&1
    theirs=$?
    status=same
    if [ $ours -eq 2 ] && [ $theirs -eq 0 ]; then status="run-time error only here"; fi
    if [ $ours -eq 0 ] && [ $theirs -ne 0 ]; then status="run-time error only in Free Pascal"; fi
    if [ "$status" = same ]; then
        tr -d '\r' < "$work/$name.ours" > "$work/a" 2>/dev/null || : > "$work/a"
        tr -d '\r' < "$work/$name.theirs" > "$work/b" 2>/dev/null || : > "$work/b"
        if cmp -s "$work/a" "$work/b"; then
            pass=$((pass + 1))
            echo "PASS $name"
            continue
        fi
        status=differs
    fi
    fail=$((fail + 1))
    echo "FAIL $name: $status"
    [ -f "$work/a" ] && diff "$work/a" "$work/b" | head -20
    cat "$work/$name.err"
done
echo "passed=$pass failed=$fail"
[ $fail -eq 0 ]
