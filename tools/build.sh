#!/bin/sh
# Builds targets in a build folder, configuring it first only when it has not
# been configured with these options: an up-to-date build costs one look by
# ninja. (Ninja runs CMake again by itself when a CMakeLists.txt changes or a
# source file comes or goes, and moc again for a header that changed or is new.)
# Usage: build.sh <source folder> <build folder> "<cmake options>" [cmake --build arguments...]
set -e
source_dir="$1"
build_dir="$2"
options="$3"
shift 3
stamp="$build_dir/.configured-with"
wanted="-G Ninja $options"
if [ ! -f "$build_dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
    # shellcheck disable=SC2086 # one option a word
    cmake -S "$source_dir" -B "$build_dir" -G Ninja $options >/dev/null
    printf '%s\n' "$wanted" >"$stamp"
fi
cmake --build "$build_dir" "$@"
