#!/usr/bin/env bash
# The game's own files (shell, script, stage, audio, saves, frontend, extras) reach the
# libraries only through the platform layer: no header of FluidSynth, SDL or FFmpeg may be
# among the headers their objects were compiled from. Reads the header lists the build keeps:
# Ninja's log of them when NINJA is given, else the compiler's dependency files beside the
# objects (the Makefile generators keep those).
#
# Usage: library_headers_check.sh BUILD_DIR [NINJA]
set -euo pipefail
build=$1
ninja=${2:-}

# Each object's headers as "object:" lines followed by indented header lines.
headers() {
    if [ -n "$ninja" ]; then
        (cd "$build" && "$ninja" -t deps)
        return
    fi
    (cd "$build" && find CMakeFiles/vncore.dir/src -name '*.o.d' | sort | while read -r depfile; do
        echo "${depfile%.d}: #deps"
        sed -e '1s/^[^:]*://' -e 's/\\$//' "$depfile" | tr ' ' '\n' | grep -v '^$' | sed 's/^/    /'
    done)
}

deps=$(headers)
game='^CMakeFiles/vncore\.dir/src/(shell|script|stage|audio|saves|frontend|extras)/'
seen=$(awk -v game="$game" '$0 ~ game {obj=$1; next} /^[^ ]/ {obj=""} obj != "" && /fluidsynth|SDL2|libav|libsw/ {print obj, $1}' <<<"$deps")
objects=$(grep -Ec "$game" <<<"$deps" || true)

if [ "$objects" -lt 20 ]; then
    echo "library headers check: found only $objects game objects in $build" >&2
    exit 1
fi
if [ -n "$seen" ]; then
    echo "library headers check: game files see library headers:" >&2
    echo "$seen" >&2
    exit 1
fi
echo "library headers check: $objects game objects, none sees a library header"
