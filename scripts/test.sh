#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: an optimised build with the real-window
# check of the demo game, the Debian package built, installed and played, then the suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a
# short smoke run on its seed corpus. Tests run headless (Qt's offscreen platform, SDL's
# silent driver, Xvfb for the real window).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

run_suite() { # build_dir generator cmake_options...
    local dir=$1 generator=$2
    shift 2
    cmake -S . -B "$dir" -G "$generator" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

echo "== tests: optimised build"
# The benchmarks are built too (not run), so that they keep building.
run_suite build-test Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNPLAYER_BENCHMARKS=ON

echo "== real-window check: the demo game in a real window under Xvfb"
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xclip >/dev/null && command -v import >/dev/null; then
    (unset QT_QPA_PLATFORM; tests/e2e/real_window_check.sh build-test/vnplayer)
else
    echo "real-window check: skipped (xvfb-run, xdotool, xclip or ImageMagick is not installed)"
fi

echo "== package check: the Debian package built, installed with apt, played, removed"
(unset QT_QPA_PLATFORM; tests/e2e/package_check.sh)

# Built with CMake's default generator, so that both generators keep building and testing.
echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build (Unix Makefiles)"
run_suite build-asan "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -DVNPLAYER_SANITIZE=ON

echo "== fuzz targets: a smoke run of each (libFuzzer, clang, sanitizers)"
# The fuzz runs set their own sanitizer options (leaks included).
env -u ASAN_OPTIONS -u UBSAN_OPTIONS scripts/fuzz.sh --smoke
