#!/usr/bin/env bash
# What `cmake --install` puts in place, in a temporary prefix: every file of the list below,
# the program finding its movie module there, and the desktop entry, the AppStream metadata and the manual page pass their own
# validators without an error or a warning.
#
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install check: FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
id=io.github.vnplayer.player
expected=(
    bin/vnplayer
    lib/vnplayer/vnplayer-movie.so
    share/applications/$id.desktop
    share/icons/hicolor/128x128/apps/$id.png
    share/icons/hicolor/256x256/apps/$id.png
    share/icons/hicolor/48x48/apps/$id.png
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man6/vnplayer.6
    share/metainfo/$id.metainfo.xml
)
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$installed" = "$wanted" ] || fail "installed files differ:
$(diff <(echo "$wanted") <(echo "$installed") || true)"
version=$("$prefix/bin/vnplayer" --version) || fail "the installed program does not run"
grep -q '^vnplayer 1.0.37$' <<<"$version" || fail "the installed program does not run"
grep -q '^FFmpeg [0-9]' <<<"$version" || fail "the installed program does not find its movie module: $version"

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || fail "desktop entry: $out"
    [ -z "$out" ] || fail "desktop entry: $out"
fi
if command -v appstreamcli >/dev/null; then
    # AppStream 1.0 (Debian 13) asks for a home page, which the project has none of, and for
    # the developer's newer tag, which AppStream 0.16 (Debian 12) does not know: those three
    # remarks pass; any other remark or error fails.
    known='url-homepage-missing|developer-name-tag-deprecated|developer-info-missing'
    out=$(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) || true
    remarks=$(grep -E '^(E|W|I|P):' <<<"$out" | grep -vE ": ($known)\$" || true)
    [ -z "$remarks" ] || fail "AppStream metadata: $out"
    grep -qE '^(✔|✘) Validation' <<<"$out" || fail "AppStream metadata: $out"
fi
if command -v man >/dev/null; then
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man6/vnplayer.6" 2>&1 >/dev/null) ||
        fail "manual page: $out"
    [ -z "$out" ] || fail "manual page: $out"
fi
echo "install check: passed"
