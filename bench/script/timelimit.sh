#!/bin/sh
# An endless script ends at txbench script's --seconds limit: exit code 2 and the abort message,
# within a few seconds of the limit.
# usage: timelimit.sh TXBENCH
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'var I: Integer;\nbegin\n  while True do\n    try Inc(I) except end;\nend.\n' > "$work/endless.pas"
start=$(date +%s)
"$1" script "$work/endless.pas" --seconds 1 > /dev/null 2> "$work/err"
rc=$?
took=$(( $(date +%s) - start ))
if [ $rc -ne 2 ] || ! grep -q "Das Skript wurde abgebrochen." "$work/err" || [ $took -gt 20 ]; then
    echo "FAIL: exit $rc after ${took}s"
    cat "$work/err"
    exit 1
fi
echo "PASS: exit 2 after ${took}s"
