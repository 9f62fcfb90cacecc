#!/usr/bin/env bash
# Every txbench writer against every fault, as a table: exit code, whether the old file is
# byte-identical (or, where there is none, whether nothing was written) and the message.
#   bench/writer_faults.sh TXBENCH [INPUT]      INPUT defaults to a 2 MB C file made here
set -uo pipefail
txbench="$(realpath "$1")"
work="$(mktemp -d /tmp/writer-faults-XXXXXX)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
input="${2:-$work/input.c}"
if [ ! -e "$input" ]; then
    for i in $(seq 1 30000); do echo "int value_$i = compute($i, \"Text\"); // note"; done >"$input"
fi
chmod 644 "$input"
old="the old file"

# writer name, then the command with OUT standing for the target
writers=(
    "save|load IN --save OUT"
    "replace|replace compute evaluate IN OUT"
    "html|export html Cpp IN OUT"
    "rtf|export rtf Cpp IN OUT"
    "pdf|print Cpp IN OUT"
)

run() { # target, prefix... ; runs the writer's command
    local target="$1" cmd="$2"
    shift 2
    local args=(${cmd//IN/$input})
    args=("${args[@]/OUT/$target}")
    "$@" "$txbench" "${args[@]}" >/dev/null 2>"$work/err"
}

printf '%-8s %-14s %-4s %-10s %s\n' writer fault exit old/none message
for w in "${writers[@]}"; do
    name="${w%%|*}" cmd="${w#*|}"
    for fault in full-disk dev-full-nobody missing-folder device dangling-link non-utf8-name; do
        d="$work/$name-$fault"
        mkdir -p "$d" && chmod 777 "$d"
        target="$d/doc.out"
        printf '%s' "$old" >"$target"
        check=old
        case $fault in
        full-disk) run "$target" "$cmd" bash -c 'ulimit -f 8; trap "" XFSZ; exec "$@"' _ ;;
        dev-full-nobody)
            rm -f "$target"
            check=devfull
            if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
                run /dev/full "$cmd" setpriv --reuid=nobody --regid=nogroup --clear-groups
            else
                echo "skipped: no unprivileged user" >"$work/err"
            fi ;;
        missing-folder) rm -f "$target"; target="$d/missing/doc.out"; check=none; run "$target" "$cmd" ;;
        device)
            rm -f "$target"
            check=device
            mknod "$target" c 1 7 2>/dev/null || { echo "skipped: mknod not allowed" >"$work/err"; }
            run "$target" "$cmd" ;;
        dangling-link) rm -f "$target"; ln -s made.out "$target"; check=link; run "$target" "$cmd" ;;
        non-utf8-name) rm -f "$target"; target="$d/$(printf '\xff\xfe').out"; check=name; run "$target" "$cmd" ;;
        esac
        code=$?
        case $check in
        old) [ "$(cat "$target")" = "$old" ] && [ "$(ls -A "$d" | wc -l)" = 1 ] && r=identical || r=CHANGED ;;
        none) [ -z "$(ls -A "$d")" ] && r=nothing || r=WRITTEN ;;
        devfull) [ -c /dev/full ] && [ -z "$(ls -A "$d")" ] && r=untouched || r=CHANGED ;;
        device) [ -c "$target" ] && [ "$(ls -A "$d" | wc -l)" = 1 ] && r=untouched || r=CHANGED ;;
        link) [ -L "$target" ] && [ -s "$d/made.out" ] && [ "$(ls -A "$d" | wc -l)" = 2 ] && r=at-target || r=WRONG ;;
        name) [ "$(ls -A "$d")" = "$(basename "$target")" ] && r=same-bytes || r=WRONG ;;
        esac
        printf '%-8s %-14s %-4s %-10s %s\n' "$name" "$fault" "$code" "$r" "$(grep -v '^QStandardPaths' "$work/err" | head -c 160 | tr '\n' ' ')"
    done
done
