#!/usr/bin/env bash
# Idle CPU of the player on the title screen at 1x and at a zoom, once the title music has
# looped: the zoom must not make the player repaint while nothing changes. Each run starts
# the player on a copy of the demo under Xvfb, waits 45 s (the title piece has looped and
# plays back from its recording), then counts the process's CPU over 10 s from /proc. The
# two zooms alternate run by run.
#
# Usage: scripts/idle_at_zoom.sh [ZOOM [RUNS]]      (default: 3 and 3 runs each)
set -euo pipefail
cd "$(dirname "$0")/.."
zoom=${1:-3}
runs=${2:-3}

if [ "${IDLE_AT_ZOOM_INSIDE:-}" = "" ]; then
    scripts/setup.sh
    cmake -S . -B build-perf -G Ninja -DCMAKE_BUILD_TYPE=Release -DVNPLAYER_TESTS=OFF >/dev/null
    cmake --build build-perf --target vnplayer >/dev/null
    IDLE_AT_ZOOM_INSIDE=1 exec xvfb-run -a -s '-screen 0 2560x2048x24' "$0" "$zoom" "$runs"
fi

unset QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
hz=$(getconf CLK_TCK)

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

idle_percent() { # zoom
    rm -rf "$work/game"
    cp -a demo "$work/game"
    SDL_AUDIODRIVER=dummy build-perf/vnplayer --zoom "$1" "$work/game" 2>/dev/null &
    local pid=$!
    sleep 45
    local a b
    a=$(ticks "$pid")
    sleep 10
    b=$(ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v t=$((b - a)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }'
}

for run in $(seq "$runs"); do
    for z in 1 "$zoom"; do
        echo "run $run, zoom $z: $(idle_percent "$z") % of one core"
    done
done
