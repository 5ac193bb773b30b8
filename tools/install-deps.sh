#!/bin/sh
# Installs what building Ostrevane needs on Debian 12, when run as root;
# otherwise names the packages to install.
set -e
packages="cmake ninja-build g++ ccache qt6-base-dev libgtest-dev fonts-liberation clang libclang-rt-14-dev python3 xvfb openbox libx11-dev libxtst-dev"
# One query for them all: a start of the program pays for it every time.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' $packages 2>/dev/null | awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')
missing=""
for p in $packages; do
    printf '%s\n' "$installed" | grep -qx "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
else
    echo "Please install these packages first (as root):" >&2
    echo "  apt-get install$missing" >&2
    exit 1
fi
