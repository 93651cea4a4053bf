#!/usr/bin/env bash
# Plays the demo game in a real window under Xvfb as a person would: waits for the title
# menu, clicks the new-game button and the read-on button, compares the screen with the
# expected pictures, and closes the window through its close box.
#
# Usage: tests/e2e/real_window_check.sh PLAYER [SCREENSHOT_DIR]
set -euo pipefail

# Run again inside a virtual X server of its own.
if [ -z "${REAL_WINDOW_CHECK_INSIDE:-}" ]; then
    REAL_WINDOW_CHECK_INSIDE=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

unset QT_QPA_PLATFORM
player=$(realpath "$1")
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
demo=$here/../../demo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game"
cp -a "$demo/." "$work/game/"

fail() { echo "real-window check: FAILED: $*" >&2; exit 1; }

main() {
    SDL_AUDIODRIVER=dummy "$player" "$work/game" 2>"$work/stderr" &
    local pid=$!
    local window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name 'コハクノモリアカデミー' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "the window did not appear"

    # The client area lies under the 19-pixel menu bar; the stage's pixels start inside its
    # 2-pixel border at (8, 8).
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local cx=$X cy=$((Y + 19))
    shot() { import -window root "$work/$1.png"; }
    pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }

    # How many pixels of a part of the screen differ from a part of a picture.
    differing() { # screen_geometry picture picture_geometry
        convert "$work/screen.png" -crop "$1" +repage "$work/a.png"
        convert "$2" -crop "$3" +repage "$work/b.png"
        compare -metric AE -fuzz 6% "$work/a.png" "$work/b.png" null: 2>&1 || true
    }

    # The title menu: the title picture, with the new-game button drawn over it on the
    # fourth tick of the opening.
    local button_x=$((cx + 10 + 176 + 105)) button_y=$((cy + 10 + 296 + 13))
    local title=$work/game/data/題名.jpg ready=""
    for _ in $(seq 60); do
        shot screen
        local top button
        top=$(differing "640x200+$((cx + 10))+$((cy + 10))" "$title" 640x200+0+0)
        button=$(differing "211x26+$((cx + 186))+$((cy + 306))" "$title" 211x26+176+296)
        if [ "${top%%.*}" -lt 1000 ] && [ "${button%%.*}" -gt 1000 ]; then
            ready=yes
            break
        fi
        sleep 0.5
    done
    [ -n "$ready" ] || fail "the title menu did not appear"
    cp "$work/screen.png" "$work/title.png"
    sleep 0.5
    xdotool mousemove $button_x $button_y click 1
    sleep 1
    xdotool mousemove $((cx + 600 + 16)) $((cy + 552 + 16)) click 1
    sleep 1
    shot screen
    cp "$work/screen.png" "$work/page.png"

    # The stage shows the first story picture; the message label holds red text.
    local stage
    stage=$(differing "640x480+$((cx + 10))+$((cy + 10))" "$work/game/data/001.jpg" 640x480+0+0)
    [ "${stage%%.*}" -lt 3072 ] || fail "the stage does not show picture 001 ($stage pixels differ)"
    local red
    red=$(convert "$work/page.png" -crop "645x105+$((cx + 8))+$((cy + 496))" +repage \
          -fx 'r > 0.6 && g < 0.3 && b < 0.3' -format '%[fx:mean*w*h]' info:)
    [ "${red%%.*}" -gt 500 ] || fail "the message label shows no text ($red red pixels)"

    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        convert "$work/title.png" -crop "662x620+$X+$Y" +repage "$shots/title.png"
        convert "$work/page.png" -crop "662x620+$X+$Y" +repage "$shots/story.png"
    fi

    # The close box: the player stops its sound and ends by itself.
    python3 "$here/close_window.py" "$window"
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "the player did not end after its window was closed"
    fi
    wait "$pid" || fail "the player ended with status $?"
    echo "real-window check: passed (title menu, new game, a story page, close box)"
}

# A game folder without its settings file: the player reports it in a box and, once the
# box is closed, ends with status 1.
broken_folder() {
    mkdir -p "$work/broken"
    cp -a "$demo/." "$work/broken/"
    rm "$work/broken/state.dat"
    SDL_AUDIODRIVER=dummy "$player" "$work/broken" 2>"$work/stderr-broken" &
    local pid=$! box=""
    for _ in $(seq 100); do
        box=$(xdotool search --onlyvisible --name 'コハクノモリアカデミー' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no error box for a folder without state.dat"
    sleep 0.5
    python3 "$here/close_window.py" "$box"
    local status=0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "the player did not end after its error box was closed"
    fi
    wait "$pid" || status=$?
    [ "$status" -eq 1 ] || fail "the player ended with status $status after an error, not 1"
    echo "real-window check: passed (an error box, then exit status 1)"
}

main
broken_folder
