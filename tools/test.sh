#!/bin/sh
# Builds every test and benchmark, runs the tests, then runs the tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and then the fuzz
# targets.
set -e
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
jobs=$(nproc)
# Most tests wait on a line or a window far more than they compute (they
# sleep while they wait): four at once for each core keeps the cores busy.
test_jobs=$((jobs * 4))
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so a second clone of
# the project reuses what the first one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}" CCACHE_NOHASHDIR=true

# The processor's idle share over a second, in percent.
idle_percent() {
    first=$(head -n 1 /proc/stat)
    sleep 1
    second=$(head -n 1 /proc/stat)
    # shellcheck disable=SC2086 # the fields a word each
    set -- $first $second
    # Each line: cpu user nice system idle iowait irq softirq steal guest
    # guest_nice, so the second line's fields start at 12.
    busy=$(((${13} + ${14} + ${15} + ${18} + ${19} + ${20}) - ($2 + $3 + $4 + $7 + $8 + $9)))
    idle=$(((${16} + ${17}) - ($5 + $6)))
    if [ $((busy + idle)) -le 0 ]; then
        echo 100
    else
        echo $((100 * idle / (busy + idle)))
    fi
}

# On an idle machine a build runs beside tests that wait more than they
# compute, in its own process group at the lowest priority: it takes only
# the processor they leave. On a machine already loaded it would take
# nothing but the kernel's time (its writes and its processes starve the
# kernel workers that carry the tests' pseudo-terminal bytes): the builds
# then run between the suites. Its output goes to build-logs/<name>.log; a
# stage still running when this script ends (a test failed) is stopped with
# its compilers. Its own session is its own scheduling group where the
# kernel groups by session: the group's priority is lowered too, or the
# build would get half the processor whatever its own.
background_pids=""
trap 'for pid in $background_pids; do kill -- "-$pid" 2>/dev/null || true; done' EXIT
trap 'exit 130' INT TERM
builds_beside=yes
# start_beside <name> <shell command>: starts the build beside the tests
# that follow, or leaves it for finish_beside.
start_beside() {
    eval "${1}_command=\"\$2\""
    eval "${1}_pid="
    [ "$builds_beside" = yes ] || return 0
    mkdir -p build-logs
    setsid sh -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 sh -c "$1"' sh "$2" \
        >"build-logs/$1.log" 2>&1 &
    background_pids="$background_pids $!"
    eval "${1}_pid=$!"
}
# finish_beside <name>: waits for the build, or runs it now.
finish_beside() {
    eval "pid=\$${1}_pid command=\$${1}_command"
    if [ -z "$pid" ]; then
        sh -c "$command"
        return
    fi
    if ! wait "$pid"; then
        cat "build-logs/$1.log"
        echo "$1 failed" >&2
        exit 1
    fi
}

sh tools/build.sh . build-test "-DCMAKE_BUILD_TYPE=RelWithDebInfo" -j "$jobs"
if [ "$(idle_percent)" -lt 50 ]; then
    builds_beside=no
    echo "The machine is busy: the sanitized build and the fuzz build run between the suites."
fi
# Optimised, as the sanitizers are meant to run: the suite takes half the time.
start_beside asan_build "sh tools/build.sh . build-asan '-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVANE_SANITIZE=ON \
-DOSTREVANE_BENCH=OFF -DOSTREVANE_TEST_GROUPS=ON' -j $jobs"
ctest --test-dir build-test -j "$test_jobs" --output-on-failure
finish_beside asan_build

# The fuzz targets build beside the sanitized tests (or after them), and run
# after them.
start_beside fuzz_build 'sh tools/fuzz.sh --build-only'
# A sanitized test needs two to three times the processor, and most of them
# still wait on a line or a window: three at once for each core keep the
# cores busy and leave each its share on a loaded machine.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan -j "$((jobs * 3))" --output-on-failure
finish_beside fuzz_build

# Each fuzz target for a few seconds, from a fixed seed: what a run here
# finds, the same run on a developer's machine finds too (longer runs with
# fresh seeds are for sh tools/fuzz.sh <seconds>).
FUZZ_SEED=1 sh tools/fuzz.sh
