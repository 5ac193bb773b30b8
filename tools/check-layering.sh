#!/bin/sh
# Fails when an include runs back up a floor. Floors from the ground up:
#   platform; core and controls; ecu; ecu/sim; the screens; shell.
# A file may include its own floor and the floors below. On the screens' floor
# transfer, logging, live_panel and configuration include none of each other;
# map_screens stands above live_panel and configuration (the tuning screen
# holds the panel and the configuration page), and only shell includes
# map_screens.
# Usage: check-layering.sh [source folder]   (default: src)
src="${1:-src}"
[ -d "$src" ] || { echo "check-layering: no folder $src" >&2; exit 2; }
cd "$src" || exit 2

files=$(find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)
{
    # One grep over every file: a process per file makes the check slow.
    printf '%s\n' "$files" | xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null
    printf '%s\n' "$files" | sed 's|$|:0:#file|'
} | awk -v src="$src" '
function floor_of(path) {
    if (path ~ /^platform\//) return 0
    if (path ~ /^(core|controls)\//) return 1
    if (path ~ /^ecu\/sim\//) return 3
    if (path ~ /^ecu\//) return 2
    if (path ~ /^(map_screens|live_panel|configuration|transfer|logging)\//) return 4
    if (path ~ /^shell\//) return 5
    return -1
}
function screen_folder(path) {
    if (path ~ /^(map_screens|live_panel|configuration|transfer|logging)\//) { sub(/\/.*$/, "", path); return path }
    return ""
}
# Whether a screen folder may include another screen folder.
function screen_may_include(own, target) {
    return own == target || (own == "map_screens" && (target == "live_panel" || target == "configuration"))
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
    } else if (screen_folder(file) != "" && screen_folder(target) != "" &&
               !screen_may_include(screen_folder(file), screen_folder(target))) {
        print src "/" file ":" line ": includes \"" target "\": " screen_folder(file) " may not include " \
              screen_folder(target) > "/dev/stderr"
        bad = 1
    }
}
END {
    if (bad) exit 1
    print "check-layering: every include stays on its floor or below, and the screen folders in their order"
}'
