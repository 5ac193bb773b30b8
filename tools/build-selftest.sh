#!/bin/sh
# tools/build.sh on a small Qt project laid out as Ostrevane is (sources found
# by a glob, moc run by CMake): a second build of an up-to-date folder does no
# work at all, and a header added since is found and gets its moc file.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(Probe LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Core)
file(GLOB sources CONFIGURE_DEPENDS src/*.cpp src/*.h)
add_executable(probe ${sources})
target_link_libraries(probe PRIVATE Qt6::Core)
CMAKE
cat >"$work/src/a.h" <<'CODE'
#pragma once
#include <QObject>
class A : public QObject {
    Q_OBJECT
signals:
    void Done();
};
CODE
cat >"$work/src/main.cpp" <<'CODE'
#include "a.h"
int main() { A a; emit a.Done(); return 0; }
CODE

build() { sh "$here/build.sh" "$work" "$work/build" "-DCMAKE_BUILD_TYPE=Release" 2>&1; }
build >/dev/null || { echo "the first build failed" >&2; exit 1; }
out=$(build) || { echo "the second build failed: $out" >&2; exit 1; }
printf '%s\n' "$out" | grep -q "no work to do" || { echo "an up-to-date build did work: $out" >&2; exit 1; }

cat >"$work/src/b.h" <<'CODE'
#pragma once
#include <QObject>
class B : public QObject {
    Q_OBJECT
signals:
    void Done();
};
CODE
cat >"$work/src/main.cpp" <<'CODE'
#include "a.h"
#include "b.h"
int main() { A a; B b; emit a.Done(); emit b.Done(); return 0; }
CODE
out=$(build) || { echo "a new header got no moc file: $out" >&2; exit 1; }
"$work/build/probe" || { echo "the rebuilt program does not run" >&2; exit 1; }
echo "an up-to-date build does no work, and a new header gets its moc file"
