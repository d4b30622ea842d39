#!/usr/bin/env bash
# Sanitizers and fuzzing; non-zero exit on any finding.
#   ./check.sh         every test under AddressSanitizer + UndefinedBehaviorSanitizer,
#                      the Qt-free tests under ThreadSanitizer, then each fuzz target
#                      for 60 seconds from a scratch copy of its committed corpus.
#   ./check.sh --long  the same, each fuzz target for KCHESS_FUZZ_SECONDS (default
#                      3600); the grown corpora are kept in build-fuzz/corpus-long.
# A fuzz finding is copied to build-fuzz/findings/ and named in the output.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
kchess_install_packages $KCHESS_CHECK_PACKAGES
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PWD/build/xdg-runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

long=0
seconds=60
if [ "${1:-}" = "--long" ]; then
    long=1
    seconds="${KCHESS_FUZZ_SECONDS:-3600}"
fi
started=$(date +%s)

# ---------------------------------------------------------------- sanitizer suites
# The preloaded helper of the start-up tests comes before the sanitizer runtime.
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -DKCHESS_ASAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-tsan -DKCHESS_TSAN=ON "${launcher[@]}" >/dev/null
cmake --build build-tsan -j"$jobs"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j"$jobs")

# ---------------------------------------------------------------- fuzzing
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKCHESS_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$jobs"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/findings

# target, dictionary, longest input
targets=(
    "fuzz_receive messages.dict 16384"
    "fuzz_saved_game messages.dict 8192"
    "fuzz_settings settings.dict 4096"
    "fuzz_chat_line chat_line.dict 2048"
)

fuzz_one() {
    local name=$1 dict=$2 maxlen=$3
    local corpus="$scratch/corpus/$name"
    if [ "$long" = 1 ]; then
        corpus="build-fuzz/corpus-long/$name"
    fi
    mkdir -p "$corpus" "$scratch/artifacts/$name"
    cp -n fuzz/corpus/"$name"/* "$corpus"/
    local log="$scratch/$name.log"
    local rc=0
    # -timeout: an input running longer than 10 s counts as a hang.
    ./build-fuzz/"$name" "$corpus" -dict=fuzz/"$dict" -max_len="$maxlen" -timeout=10 \
        -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$scratch/artifacts/$name/" >"$log" 2>&1 || rc=$?
    local stats
    stats=$(grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" |
        sed -E 's/^stat::([a-z_]+):[[:space:]]+/\1=/' | tr '\n' ' ' || true)
    local cov
    cov=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' || true)
    if [ "$rc" -ne 0 ] || ls "$scratch/artifacts/$name/"* >/dev/null 2>&1; then
        cp "$scratch/artifacts/$name/"* build-fuzz/findings/ 2>/dev/null || true
        echo "FUZZ FINDING in $name (exit $rc):"
        tail -n 60 "$log"
        ls build-fuzz/findings/
        return 1
    fi
    echo "$name: ${seconds}s $cov $stats"
}

# As many targets at once as there are cores.
failed=0
pids=()
for t in "${targets[@]}"; do
    # shellcheck disable=SC2086
    fuzz_one $t > "$scratch/$(echo $t | cut -d' ' -f1).out" 2>&1 &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
cat "$scratch"/*.out
echo "check.sh: $(( $(date +%s) - started )) s"
if [ "$failed" -ne 0 ]; then
    echo "check.sh: fuzzing found a fault" >&2
    exit 1
fi
