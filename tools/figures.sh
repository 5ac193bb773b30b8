#!/bin/sh
# Builds the benchmarks, runs every one and prints one table of their figures
# with the targets; exits non-zero when a target is missed or a benchmark
# fails. BUILD_DIR (default build-test) and JOBS (default all cores) choose
# where and how wide to build. Run it on a quiet machine: the timings are the
# machine's as much as the program's.
set -e
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
build="${BUILD_DIR:-build-test}"
jobs="${JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
benches="receive_path_bench tuner_receive_bench program_cpu_bench transfer_bench map_save_load_bench log_graph_bench recorder_memory_bench event_stall_bench"
# The hostile line for the full 20 s here (its own default is short, for a quick look).
export OSTREVANE_STALL_SECONDS="${OSTREVANE_STALL_SECONDS:-20}"

# shellcheck disable=SC2086 # one target a word
sh tools/build.sh . "$build" "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREVANE_TESTS=ON -DOSTREVANE_BENCH=ON" \
    -j "$jobs" --target $benches >&2

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for bench in $benches; do
    echo "== $bench" >&2
    out=$(mktemp)
    rc=0
    QT_QPA_PLATFORM=offscreen "$build/$bench" >"$out" 2>&1 || rc=$?
    cat "$out" >&2
    grep '^FIGURE|' "$out" >>"$figures" || true
    # A failure that no missed figure explains gets a row of its own.
    if [ "$rc" -ne 0 ] && ! grep -q '^FIGURE|.*|no$' "$out"; then
        echo "FIGURE|$bench|exit code $rc||runs to the end|no" >>"$figures"
    fi
    rm -f "$out"
done
echo >&2
awk -f tools/figures-table.awk "$figures"
