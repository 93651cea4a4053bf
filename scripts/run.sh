#!/usr/bin/env bash
# Sets up, builds and starts the player on the bundled demo game. The player writes its
# records into the game folder, so it plays a copy of demo/ kept in the build tree
# (build/demo-play); delete that folder to start afresh. Extra arguments go to the player.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNPLAYER_TESTS=OFF >/dev/null
cmake --build build --target vnplayer

play=build/demo-play
if [ ! -d "$play" ]; then
    mkdir -p "$play"
    cp -a demo/. "$play/"
fi
exec build/vnplayer "$play" "$@"
