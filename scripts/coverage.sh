#!/usr/bin/env bash
# What the tests and the fuzzers reach: builds the player, its test suite and its fuzz
# targets with clang's source-based coverage in build-coverage, runs the test suite, replays
# every fuzz corpus (fuzz/corpus/<target>) through its target, and prints the line and
# branch coverage of each folder of src/. The HTML report, file by file and line by line,
# is written to build-coverage/coverage/index.html.
#
#   scripts/coverage.sh             build, run, report
#   scripts/coverage.sh --report    report again from the profiles of the last run
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-coverage
profiles=$build/profiles
report_only=no
[ "${1:-}" = --report ] && report_only=yes

if [ $report_only = no ]; then
    scripts/setup.sh
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
        -DVNPLAYER_COVERAGE=ON -DVNPLAYER_TESTS=ON >/dev/null
    cmake --build "$build" -j "$(nproc)"
    rm -rf "$profiles"
    mkdir -p "$profiles"
    # Every process adds its counts to one of a few pooled files (%4m), not a file each.
    export LLVM_PROFILE_FILE=$PWD/$profiles/tests-%4m.profraw
    export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    ctest --test-dir "$build" -j "$(nproc)" --output-on-failure >"$build/ctest.log" ||
        { tail -n 30 "$build/ctest.log"; echo "coverage: the test suite failed" >&2; exit 1; }
    export LLVM_PROFILE_FILE=$PWD/$profiles/fuzz-%4m.profraw
    for target in fuzz_scenario fuzz_records fuzz_mci fuzz_paths fuzz_midi; do
        "$build/fuzz/$target" -runs=0 "fuzz/corpus/$target" >/dev/null 2>&1
    done
fi

llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$build/coverage.profdata"
objects=("$build/tests/vnplayer_tests" -object "$build/vnplayer" -object "$build/vnplayer-movie.so")
for target in fuzz_scenario fuzz_records fuzz_mci fuzz_paths fuzz_midi; do
    objects+=(-object "$build/fuzz/$target")
done
only_src=(-ignore-filename-regex '/(tests|fuzz|bench|build[^/]*|usr)/')
# Functions inlined into several of the programs may carry different counts in each; llvm-cov
# warns of them ("mismatched data") and counts what it can.
llvm-cov-14 show -format=html -output-dir "$build/coverage" -instr-profile "$build/coverage.profdata" \
    "${only_src[@]}" "${objects[@]}" >/dev/null
llvm-cov-14 export -summary-only -instr-profile "$build/coverage.profdata" "${only_src[@]}" \
    "${objects[@]}" >"$build/coverage.json"

python3 - "$build/coverage.json" "$PWD/src/" <<'PY'
import collections, json, sys

data = json.load(open(sys.argv[1]))
src = sys.argv[2]
folders = collections.defaultdict(lambda: [0, 0, 0, 0])
for entry in data["data"][0]["files"]:
    name = entry["filename"]
    if not name.startswith(src):
        continue
    parts = name[len(src):].split("/")
    # A folder of src/ (platform/ by its subfolders); a file of src/ itself by its name.
    folder = "src/" + ("/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2
                       else parts[0])
    lines, branches = entry["summary"]["lines"], entry["summary"]["branches"]
    total = folders[folder]
    total[0] += lines["covered"]; total[1] += lines["count"]
    total[2] += branches["covered"]; total[3] += branches["count"]

def pct(a, b):
    return f"{100 * a / b:.1f} %" if b else "–"

print("| folder | lines | branches |")
print("|---|---|---|")
everything = [0, 0, 0, 0]
for folder in sorted(folders):
    t = folders[folder]
    everything = [x + y for x, y in zip(everything, t)]
    print(f"| {folder} | {pct(t[0], t[1])} ({t[0]}/{t[1]}) | {pct(t[2], t[3])} |")
print(f"| all of src | {pct(everything[0], everything[1])} ({everything[0]}/{everything[1]}) | "
      f"{pct(everything[2], everything[3])} |")
PY
echo "coverage: the report is $build/coverage/index.html"
