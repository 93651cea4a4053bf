#!/usr/bin/env bash
# Measures the player side by side with a peer engine, Debian's `onscripter` (a different
# engine that many players use for games of this kind), on two equivalent small games made
# from the demo's content, under one Xvfb, with the same soundfont, alternating the engines
# run by run. Prints a table of medians, ranges and the ratio player ÷ peer, and writes it
# into docs/performance.md and README.md. scripts/compare.py does the measuring; its head
# says what each figure is.
#
# Usage: scripts/compare.sh [options]
#   -n RUNS          runs of each engine per soundfont (default 5)
#   --soundfonts L   comma-separated, from TimGM6mb and FluidR3_GM (default both)
#   --no-build       use build-perf/vnplayer as it is
#   --no-docs        only print the table
#
# Installs with apt what it needs and the set-up does not (onscripter, fluid-soundfont-gm,
# linux-perf), as root or through sudo. Takes about a minute a run: the idle figures wait for
# the title music to loop (5 runs, both soundfonts: about 20 minutes). Not part of the tests:
# timings on a shared machine say little; run it on a quiet one.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$repo/build-perf
say() { echo "compare: $*" >&2; }

runs=5
soundfonts=TimGM6mb,FluidR3_GM
build_it=yes
docs="$repo/docs/performance.md,$repo/README.md"
while [ $# -gt 0 ]; do
    case $1 in
        -n) runs=$2; shift ;;
        --soundfonts) soundfonts=$2; shift ;;
        --no-build) build_it="" ;;
        --no-docs) docs="" ;;
        -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) say "unknown option $1"; exit 2 ;;
    esac
    shift
done
case $runs in '' | *[!0-9]* | 0) say "-n needs a number of runs"; exit 2 ;; esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# What the measuring needs beyond the set-up: the peer engine, the larger soundfont, and
# perf for the CPU figures (without it the scheduler's counts are used).
wanted=(onscripter xvfb xdotool imagemagick python3)
[[ $soundfonts == *FluidR3_GM* ]] && wanted+=(fluid-soundfont-gm)
[[ $soundfonts == *TimGM6mb* ]] && wanted+=(timgm6mb-soundfont)
missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
command -v perf >/dev/null || missing+=(linux-perf)
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

player=$build/vnplayer
if [ -n "$build_it" ]; then
    [ -f "$build/build.ninja" ] || cmake -S "$repo" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DVNPLAYER_TESTS=OFF >/dev/null
    cmake --build "$build" --target vnplayer >"$build/compare-build.log" 2>&1 \
        || { say "the build failed (see $build/compare-build.log)"; exit 1; }
fi
[ -x "$player" ] || { say "no player at $player"; exit 1; }

exec python3 "$here/compare.py" --player "$player" --runs "$runs" --soundfonts "$soundfonts" \
    --docs "$docs"
