#!/usr/bin/env bash
# Builds the Debian package, installs it as a user would (apt, pulling in what it depends
# on), and checks the installed player: it reports its version, the desktop entry, icon and
# manual page are where the desktop looks for them, and it plays the demo in a real window
# (the real-window check's first run). Removes the package afterwards.
#
# Needs root or password-free sudo, and leaves a vnplayer package that was installed
# before alone (skipped with a message).
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
else
    echo "package check: skipped (needs root or password-free sudo to install the package)"
    exit 0
fi
if dpkg -s vnplayer >/dev/null 2>&1; then
    echo "package check: skipped (a vnplayer package is installed on this machine already)"
    exit 0
fi
fail() { echo "package check: FAILED: $*" >&2; exit 1; }

scripts/package.sh
deb=$(realpath build-deb/vnplayer_*_*.deb)
trap '"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vnplayer >/dev/null' EXIT
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null

player=/usr/games/vnplayer
version=$("$player" --version) || fail "$player does not run"
grep -q '^vnplayer ' <<<"$version" || fail "$player does not report its version"
grep -q '^FFmpeg [0-9]' <<<"$version" || fail "$player does not find its movie module: $version"
id=io.github.vnplayer.player
for file in /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/$id.svg /usr/share/man/man6/vnplayer.6.gz; do
    [ -f "$file" ] || fail "$file is not installed"
done
grep -q "^Icon=$id$" /usr/share/applications/$id.desktop || fail "the desktop entry names another icon"

if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
    REAL_WINDOW_CHECK_RUNS=window tests/e2e/real_window_check.sh "$player"
else
    echo "package check: the real-window run skipped (xvfb-run, xdotool or ImageMagick is not installed)"
fi
echo "package check: passed"
