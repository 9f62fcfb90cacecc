#!/usr/bin/awk -f
# sum the second column
BEGIN { FS = ":"; total = 0 }
$2 ~ /^[0-9]+$/ { total += $2; count++ }
END {
    printf("%d lines, total %d\n", count, total)
    if (count > 0) print "mean", total / count
}
