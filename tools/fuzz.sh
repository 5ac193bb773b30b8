#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for the given seconds (default 12: about a minute
# for all), from its seed corpus and what earlier runs kept. Fails on any finding;
# the input that found it is left in build-fuzz/findings and printed in base64,
# so that a finding on another machine can be replayed here. FUZZ_SEED fixes
# the seed (default: a fresh one each run). --build-only builds the targets
# and runs none.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-12}"
jobs="${FUZZ_JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"
python3 fuzz/make_seeds.py build-fuzz/seeds
[ "$seconds" = --build-only ] && exit 0
mkdir -p build-fuzz/findings

failed=0
for target in frame_sync_fuzz map_file_fuzz osl_file_fuzz kvl_file_fuzz settings_fuzz; do
    corpus="build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    # An ECU log seed is 53,248 lines long.
    if ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build-fuzz/$target" -max_total_time="$seconds" -max_len=300000 -print_final_stats=1 -seed="${FUZZ_SEED:-0}" \
        -artifact_prefix="build-fuzz/findings/$target-" "$corpus" "build-fuzz/seeds/$target" \
        >"build-fuzz/$target.log" 2>&1; then
        echo "$target: $(grep -m1 '^stat::number_of_executed_units' "build-fuzz/$target.log" | awk '{print $2}') runs, no finding"
    else
        echo "$target: FINDING, see build-fuzz/$target.log"
        # What the target said, without the stack of the abort it ends with.
        grep -v '^ *#[0-9]' "build-fuzz/$target.log" | tail -n 30
        for finding in $(grep -o "build-fuzz/findings/$target-[a-z]*-[0-9a-f]*" "build-fuzz/$target.log" | sort -u); do
            echo "$finding in base64 (replay: base64 -d > f; ./build-fuzz/$target f):"
            head -c 65536 "$finding" | base64
        done
        failed=1
    fi
done
exit "$failed"
