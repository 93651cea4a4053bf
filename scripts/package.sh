#!/usr/bin/env bash
# Builds the Debian package of the player, build-deb/vnplayer_1.0.37-1_amd64.deb, from the
# files git tracks (or, outside a git checkout, from the tree without its build folders),
# with the packaging in debian/, then checks it with lintian. Installs what it needs.
#
#   sudo apt-get install ./build-deb/vnplayer_*.deb     # then: vnplayer, or the menu entry
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
out=build-deb
rm -rf "$out"
mkdir -p "$out/source"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z | xargs -0 cp --parents -t "$out/source"
else
    tar --exclude='./build*' --exclude='./.git' -cf - . | tar -xf - -C "$out/source"
fi
(cd "$out/source" && dpkg-buildpackage -b -us -uc -j"$(nproc)" >../build.log 2>&1) || {
    tail -n 40 "$out/build.log" >&2
    echo "package: the build failed (see $out/build.log)" >&2
    exit 1
}
rm -rf "$out/source"
deb=$(ls "$out"/vnplayer_*_*.deb)
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package: $deb"
