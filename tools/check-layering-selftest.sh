#!/bin/sh
# The layering check must find an upward include planted in a copy of the
# tree, one on each lower floor, and an include between screen folders out of
# their order, and pass the tree as it is.
src="${1:-src}"
here=$(dirname "$0")
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

sh "$here/check-layering.sh" "$src" >/dev/null 2>&1 || { echo "the tree itself fails the check" >&2; exit 1; }

for plant in "ecu/serial_link.cpp:shell/frm_main.h" "core/link_table.cpp:ecu/ecu_frame.h" \
             "platform/clock.cpp:core/debug_log.h" "ecu/setup_read.cpp:map_screens/frm_tuner.h" \
             "ecu/connection.cpp:ecu/sim/port_sim.h" "map_screens/frm_tuner.cpp:shell/frm_main.h" \
             "logging/frm_log.cpp:transfer/frm_pro_save.h" "live_panel/live_panel.cpp:map_screens/frm_tuner.h" \
             "transfer/frm_pro_save.cpp:logging/log_recorder.h" "configuration/frm_configtune.cpp:live_panel/live_panel.h" \
             "map_screens/frm_tuner.cpp:transfer/frm_pro_save.h"; do
    file=${plant%%:*}
    target=${plant#*:}
    rm -rf "$work/src" && cp -R "$src" "$work/src" || exit 2
    printf '#include "%s"\n' "$target" >> "$work/src/$file"
    if out=$(sh "$here/check-layering.sh" "$work/src" 2>&1); then
        echo "an include of $target planted in $file was not found" >&2
        exit 1
    fi
    printf '%s\n' "$out" | grep -q "$file" || { echo "the report does not name $file: $out" >&2; exit 1; }
done
echo "check-layering finds every planted upward include"
