#!/usr/bin/env bash
# Builds an optimised player and runs the micro-benchmarks. Extra arguments go to Google
# Benchmark (for example --benchmark_filter=Jump).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVNPLAYER_TESTS=OFF \
    -DVNPLAYER_BENCHMARKS=ON >/dev/null
cmake --build build-bench --target vnplayer_bench
# One benchmark opens the sound device with the demo's music playing: silently, unless a
# driver is asked for.
SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" exec build-bench/bench/vnplayer_bench "$@"
