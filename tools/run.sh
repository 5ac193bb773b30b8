#!/bin/sh
# Builds Ostrevane and starts it. With no arguments it works offline on the
# simulated ECU; pass --online to search the serial ports for a real ECU.
set -e
cd "$(dirname "$0")/.."
# A configured build had its packages: an up-to-date start stays quick.
[ -f build/build.ninja ] || sh tools/install-deps.sh
sh tools/build.sh . build "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVANE_TESTS=OFF" --target ostrevane
if [ "$1" = "--online" ]; then
    exec ./build/ostrevane
fi
exec ./build/ostrevane --offline "$@"
