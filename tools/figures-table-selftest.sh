#!/bin/sh
# The figures table: aligned rows from the FIGURE lines among other output,
# success only when every target is met, failure on a missed target and on
# output without any figure.
here=$(dirname "$0")
table() { printf '%s\n' "$@" | awk -f "$here/figures-table.awk"; }
fail() { echo "$1" >&2; printf '%s\n' "$2" >&2; exit 1; }

out=$(table "receive path: 100 frames" \
            "FIGURE|frames per second|6000|/s|>= 5358 (20 x the line rate)|yes" \
            "FIGURE|bytes a sample|74.3|bytes|no target|-" \
            "FIGURE|resynchronisations|0||0|yes") || fail "all targets met, yet the table failed" "$out"
expected="Figure                   Value  Target                        Met
frames per second      6000 /s  >= 5358 (20 x the line rate)  yes
bytes a sample      74.3 bytes  no target                     -
resynchronisations           0  0                             yes"
[ "$out" = "$expected" ] || fail "the table is not aligned as expected:" "$out"

out=$(table "FIGURE|share|6.10|%|<= 5 %|yes" "FIGURE|zoom|17.00|ms|<= 16 ms|no") &&
    fail "a missed target passed" "$out"
printf '%s\n' "$out" | grep -q "^zoom .* no$" || fail "the missed row is not shown" "$out"
printf '%s\n' "$out" | grep -q "^1 of 2 figures missed their targets$" || fail "no count of the missed" "$out"

out=$(table "a bench that printed nothing" "FIGURE|short|1|2") && fail "output without figures passed" "$out"
echo "the figures table shows every row and fails on a missed target"
