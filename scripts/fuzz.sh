#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# clang) in build-fuzz and runs each on a scratch copy of its seed corpus, one after the
# other. Exits non-zero when any target crashes, leaks, hangs or breaks a property; the
# input that did it is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh            each target for 60 seconds
#   scripts/fuzz.sh SECONDS    each target for SECONDS
#   scripts/fuzz.sh --smoke    each target for 10 seconds (part of the test command)
#   FUZZ_TARGETS="fuzz_midi fuzz_mci" scripts/fuzz.sh 300    only some targets
#   FUZZ_WORKERS=1 scripts/fuzz.sh                            one process a target
#
# Each target runs in FUZZ_WORKERS processes at once (by default one a core, at most four)
# on one shared corpus: each process reads what the others add to it, as libFuzzer reloads
# the corpus folder every second. The runs printed are the sum over the processes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
case "${1:-}" in
"") ;;
--smoke) seconds=10 ;;
*[!0-9]* | 0)
    echo "usage: $0 [SECONDS | --smoke]" >&2
    exit 2
    ;;
*) seconds=$1 ;;
esac

targets=(${FUZZ_TARGETS:-fuzz_scenario fuzz_records fuzz_mci fuzz_paths fuzz_midi})
workers=${FUZZ_WORKERS:-$(($(nproc) < 4 ? $(nproc) : 4))}
if [[ ! $workers =~ ^[1-9][0-9]*$ ]]; then
    echo "FUZZ_WORKERS must be a positive number, not '$workers'" >&2
    exit 2
fi
# The longest input each target is given: a scenario with its actions, a record file, a
# run of commands, a folder with its paths, a MIDI file.
declare -A max_len=([fuzz_scenario]=8192 [fuzz_records]=4096 [fuzz_mci]=2048
    [fuzz_paths]=2048 [fuzz_midi]=8192)
# Whether leaks are looked for after each input (1) or once, when the run ends (0). Qt and
# FluidSynth grow their caches in most runs of the window and MCI targets, and a leak
# search after each of them would take two thirds of the time; a leak still fails the run.
declare -A leaks_per_input=([fuzz_scenario]=0 [fuzz_records]=1 [fuzz_mci]=0
    [fuzz_paths]=1 [fuzz_midi]=1)

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVNPLAYER_FUZZ=ON -DVNPLAYER_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Scratch space on a memory file system where there is one: the player syncs every record
# it writes, which on a disk costs more than the rest of a run.
scratch_base=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/vnplayer-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
findings="$build/findings"
mkdir -p "$findings"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_target() { # target: prints its figures, returns non-zero when a process found a fault
    local target=$1 work="$scratch/$1"
    mkdir -p "$work/corpus" "$work/tmp" "$work/artifacts"
    cp fuzz/corpus/"$target"/* "$work/corpus/"
    local options=(-max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=25
        -rss_limit_mb=4096 -detect_leaks="${leaks_per_input[$target]}" -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
    [[ -f fuzz/dict/$target.dict ]] && options+=(-dict="fuzz/dict/$target.dict")
    local pids=() w
    for ((w = 1; w <= workers; ++w)); do
        mkdir -p "$work/tmp/$w"
        TMPDIR="$work/tmp/$w" "$build/fuzz/$target" "${options[@]}" "$work/corpus" \
            >"$work/log.$w" 2>&1 &
        pids+=($!)
    done
    local status=0 runs=0 failed_logs=()
    for ((w = 1; w <= workers; ++w)); do
        local worker_status=0
        wait "${pids[w - 1]}" || worker_status=$?
        local worker_runs
        worker_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.$w" | tail -n 1)
        runs=$((runs + ${worker_runs:-0}))
        if ((worker_status != 0)); then
            status=$worker_status
            failed_logs+=("$work/log.$w")
        fi
    done
    printf '%-14s %10s runs in %ss (%s processes), corpus %s inputs\n' "$target" "$runs" \
        "$seconds" "$workers" "$(find "$work/corpus" -type f | wc -l)"
    if ((status != 0)); then
        local log
        for log in "${failed_logs[@]}"; do
            cp "$log" "$findings/$target.${log##*.}.log"
            grep -E 'ERROR|SUMMARY|broken property' "$log" | head -n 5 >&2 || true
        done
        cp "$work"/artifacts/* "$findings/" 2>/dev/null || true
        echo "$target: failed (status $status); logs and inputs in $findings/" >&2
    fi
    return "$status"
}

failed=()
for target in "${targets[@]}"; do
    run_target "$target" || failed+=("$target")
done
if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
echo "fuzzing: no faults in ${#targets[@]} targets"
