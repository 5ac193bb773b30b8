#!/bin/sh
# Builds Ostrevane and starts it. With no arguments it works offline on the
# simulated ECU; pass --online to search the serial ports for a real ECU.
set -e
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVANE_TESTS=OFF >/dev/null
rm -f build/*_autogen/timestamp # new headers get their moc files
cmake --build build --target ostrevane
if [ "$1" = "--online" ]; then
    exec ./build/ostrevane
fi
exec ./build/ostrevane --offline "$@"
