#!/usr/bin/env bash
# The player's own texts in both languages, from outside: --help and a bad option under an
# English and a Japanese locale; and every text in the sources has its Japanese translation
# in translations/vnplayer_ja.ts (lupdate run on the sources into a copy finds none new or
# unfinished).
#
# Usage: translations_check.sh PLAYER LUPDATE SOURCE_DIR
set -euo pipefail
player=$1
lupdate=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "translations check: FAILED: $*" >&2; exit 1; }

LANG=C LC_ALL= "$player" --help | head -n 1 | grep -q '^Usage: vnplayer' || fail "--help is not in English under LANG=C"
LANG=ja_JP.UTF-8 LC_ALL= "$player" --help | head -n 1 | grep -q '^使い方: vnplayer' ||
    fail "--help is not in Japanese under LANG=ja_JP.UTF-8"
status=0
LANG=ja_JP.UTF-8 LC_ALL= "$player" --zoom abc 2>"$work/err" >/dev/null || status=$?
[ "$status" -eq 2 ] || fail "a bad --zoom ended with status $status, not 2"
grep -q "指定できるのは" "$work/err" || fail "a bad --zoom is not reported in Japanese"

cp "$source/translations/vnplayer_ja.ts" "$work/check.ts"
(cd "$source" && "$lupdate" -silent src -ts "$work/check.ts" -no-obsolete -locations none)
if grep -q 'type="unfinished"' "$work/check.ts"; then
    grep -B2 'type="unfinished"' "$work/check.ts" | grep '<source>' >&2 || true
    fail "texts without a Japanese translation (add them to translations/vnplayer_ja.ts)"
fi
echo "translations check: passed"
