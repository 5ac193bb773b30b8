#!/bin/sh
# Fails when an include runs back up a floor. Floors from the ground up:
#   platform; core and controls; ecu; ecu/sim; the screens; shell.
# A file may include its own floor and the floors below.
# Usage: check-layering.sh [source folder]   (default: src)
src="${1:-src}"
[ -d "$src" ] || { echo "check-layering: no folder $src" >&2; exit 2; }
cd "$src" || exit 2

find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort | while IFS= read -r file; do
    grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" /dev/null
    echo "$file:0:#file"
done | awk -v src="$src" '
function floor_of(path) {
    if (path ~ /^platform\//) return 0
    if (path ~ /^(core|controls)\//) return 1
    if (path ~ /^ecu\/sim\//) return 3
    if (path ~ /^ecu\//) return 2
    if (path ~ /^(map_screens|live_panel|configuration|transfer|logging)\//) return 4
    if (path ~ /^shell\//) return 5
    return -1
}
{
    split($0, part, ":")
    file = part[1]; line = part[2]
    own = floor_of(file)
    if ($0 ~ /:#file$/) {
        if (own < 0) { print src "/" file ": lies in no floor" > "/dev/stderr"; bad = 1 }
        next
    }
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    floor = floor_of(target)
    if (own >= 0 && (floor < 0 || floor > own)) {
        print src "/" file ":" line ": includes \"" target "\", which runs back up a floor" > "/dev/stderr"
        bad = 1
    }
}
END {
    if (bad) exit 1
    print "check-layering: every include stays on its floor or below"
}'
