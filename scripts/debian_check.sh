#!/usr/bin/env bash
# Builds the player and runs its unit tests on another Debian release (Debian 13, trixie,
# unless told otherwise), in a chroot made with mmdebstrap: the project's own set-up
# installs what it needs there, the build counts its compiler warnings, and ctest runs the
# tests headless. Not part of CI: making the chroot and building take the better part of an
# hour on two cores. Needs root (for the chroot) and mmdebstrap.
#
# Usage: scripts/debian_check.sh [SUITE]
#   DEBIAN_CHECK_ROOT  where the chroot is made and kept (default /var/tmp/vnplayer-SUITE);
#                      an existing one is used again
#   DEBIAN_MIRROR      the mirror (default http://deb.debian.org/debian)
set -euo pipefail
cd "$(dirname "$0")/.."

suite=${1:-trixie}
root=${DEBIAN_CHECK_ROOT:-/var/tmp/vnplayer-$suite}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "debian_check: needs root for the chroot" >&2; exit 1; }
command -v mmdebstrap >/dev/null || { echo "debian_check: mmdebstrap is not installed" >&2; exit 1; }

if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "== debian_check: making a $suite chroot in $root"
    mmdebstrap --variant=apt --include=ca-certificates,procps "$suite" "$root" "$mirror"
fi

# The project as committed, in a fresh folder of the chroot.
rm -rf "$root/src"
mkdir -p "$root/src"
git archive HEAD | tar -x -C "$root/src"

mounted=()
cleanup() {
    local at
    for ((at = ${#mounted[@]} - 1; at >= 0; at--)); do
        umount -l "${mounted[at]}" 2>/dev/null || true
    done
}
trap cleanup EXIT
# The chroot's root a mount point of its own, so that a test may make its mounts private.
mount --bind "$root" "$root"
mounted+=("$root")
for place in proc sys dev dev/pts; do
    mount --bind "/$place" "$root/$place"
    mounted+=("$root/$place")
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    /bin/bash -euo pipefail -c '
cd /src
. /etc/os-release
echo "== debian_check: $PRETTY_NAME"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" 2>&1 | tee build.log | grep -E "^\[[0-9]+/[0-9]+\] Linking" || true
warnings=$(grep -c "warning:" build.log || true)
echo "== debian_check: compiler warnings: $warnings"
grep "warning:" build.log | sort -u | head -n 40 || true
test -x build/vnplayer
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build -j "$(nproc)" --output-on-failure 2>&1 | tail -n 60
echo "== debian_check: g++ $(g++ -dumpfullversion), Qt $(dpkg-query -W -f="\${Version}" qt6-base-dev), FFmpeg $(dpkg-query -W -f="\${Version}" libavcodec-dev)"
[ "$warnings" -eq 0 ]
'
