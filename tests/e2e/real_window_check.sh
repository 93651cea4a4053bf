#!/usr/bin/env bash
# Plays the demo game in a real window under Xvfb as a person would, in several runs, each
# in a virtual X server of its own:
#   window      at its own size: waits for the title menu, clicks the new-game button and
#               the read-on button, compares the screen with the expected pictures, copies
#               the page with Ctrl+C and reads the clipboard back, and closes the window
#               through its close box; then a game folder without its settings file must
#               end with an error box and exit status 1
#   zoom        with --zoom 2 on a 2560 x 1440 screen: clicks at the zoomed places play the
#               demo to its first choice, each page and the choice handed to the clipboard
#               as it appears; then Ctrl+2 from 1x, on the title and in the story, gives
#               the window --zoom 2 gives at start, and Ctrl+1 the 1x one, pixel for pixel
#   fullscreen  with --fullscreen on a 1920 x 1080 screen: the keyboard alone plays the
#               demo to its first choice; then, started again, Ctrl held from a new game
#               skips the pages read to that choice, and Page Up opens the message
#               history over the stage, Esc closes it; F11, and Alt+Enter after F11 and
#               Esc, give the window --fullscreen gives, pixel for pixel; --zoom 2, which
#               does not fit, gives 1x and one line on standard error
#   music       the title music replaced by a piece with a tempo change every 10 ticks,
#               what the player sends to the sound device written to a file by SDL's disk
#               driver: its notes sound where the tempo map puts them, and it loops on its
#               last tick
#   skip        a person's pace at the keyboard: with two pages read in a first play, Ctrl
#               down 0.35 s before C copies the page on screen and skips nothing; Ctrl held
#               skips to the first unread page, whose voice (a tone put in its place) is
#               heard; then, with the first choice's first answer taken in an earlier play,
#               Ctrl held over the choice while the other answer is clicked stops on that
#               answer's unread page
#   access      under a session bus of its own with the accessibility bus running: a screen
#               reader's client (tests/e2e/screen_reader.py) reads the title buttons by
#               name, presses はじめから through its accessible action and reads each page
#               of the demo and its first choice as the player's events tell them; then
#               reading aloud (V), where speech-dispatcher is installed, speaks the first
#               pages into a sound file through ALSA, each read-on a new utterance
#   orca        Orca, Debian's screen reader, with a silent speech service: the demo played
#               by keys past its first choice, every page spoken as it appears and each
#               answer as the arrows reach it, read back from Orca's debug log; then a save
#               made through the menu bar by keys, heard as the description of the ロード
#               menu's item and, started again, of the load screen's button
#   wm          under a window manager (openbox) on a 2560 x 1440 screen: Ctrl+2 gives
#               what --zoom 2 gives, and the window manager's own full-screen command what
#               --fullscreen gives, pixel for pixel
#   levels      the title music recorded at 25 % and at 100 % of its level, measured
#               against each other; F12 keeps the client area in the pictures folder
#   wayland     on a headless Wayland compositor (sway, as an unprivileged user): Ctrl+C
#               read back by wl-paste, Backspace held on the third page going back to the
#               second only, Ctrl+2 and Ctrl+1 measured on the compositor's tree, and the
#               compositor's full screen against F11, pixel for pixel
#   rewind      under a window manager (openbox): Backspace held on the story's third page
#               brings back the second as it was shown, and only it, pixel for pixel; closed
#               there, the player started with --continue shows that page again; read on and
#               killed (kill -9), --continue shows the page it was killed on
#
# Usage: tests/e2e/real_window_check.sh PLAYER [SCREENSHOT_DIR]
# REAL_WINDOW_CHECK_RUNS chooses the runs (default: all, "window zoom fullscreen music skip access
# orca wm wayland levels rewind").
set -euo pipefail

# Run again inside a virtual X server of its own, once for each way of showing the window.
if [ -z "${REAL_WINDOW_CHECK_INSIDE:-}" ]; then
    declare -A screen=([window]=1024x768 [zoom]=2560x1440 [fullscreen]=1920x1080 [music]=1024x768
                       [skip]=1024x768 [access]=1024x768 [orca]=1024x768
                       [wayland]=1024x768 [wm]=2560x1440 [levels]=1024x768 [rewind]=1024x768)
    for run in ${REAL_WINDOW_CHECK_RUNS:-window zoom fullscreen music skip access orca wm wayland levels rewind}; do
        [ -n "${screen[$run]:-}" ] || { echo "real-window check: no run called $run" >&2; exit 2; }
        session=()
        [ "$run" = access ] || [ "$run" = orca ] && session=(dbus-run-session --)
        REAL_WINDOW_CHECK_INSIDE=$run xvfb-run -a -s "-screen 0 ${screen[$run]}x24" "${session[@]}" "$0" "$@"
    done
    exit 0
fi

unset QT_QPA_PLATFORM
player=$(realpath "$1")
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
demo=$here/../../demo
work=$(mktemp -d)
trap '[ -n "${REAL_WINDOW_CHECK_KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/game"
cp -a "$demo/." "$work/game/"
# The player's own settings (zoom, full screen) and data (the pages read) start empty,
# apart from the user's.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
title=$work/game/data/題名.jpg

fail() { echo "real-window check ($REAL_WINDOW_CHECK_INSIDE): FAILED: $*" >&2; exit 1; }
# A screenshot: of the whole screen, or with in_window set, of the player's window alone
# (a window manager's frame then plays no part in where the client is).
in_window=""
shot() {
    if [ -n "$in_window" ]; then
        import -window "$window" "$work/$1.png"
    else
        import -window root "$work/$1.png"
    fi
}

# How many pixels of a part of the screen differ from a part of a picture.
differing() { # screen_geometry picture picture_geometry
    convert "$work/screen.png" -crop "$1" +repage "$work/a.png"
    convert "$2" -crop "$3" +repage "$work/b.png"
    compare -metric AE -fuzz 6% "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# The first line of the text on the X clipboard.
clipboard_line() {
    xclip -o -selection clipboard 2>/dev/null | head -n 1 || true
}

# How many pixels of a part of a screenshot are the message text's red.
red_pixels() { # shot geometry
    convert "$work/$1.png" -crop "$2" +repage \
        -fx 'r > 0.6 && g < 0.3 && b < 0.3' -format '%[fx:mean*w*h]' info:
}

# Starts the player with the given options on the game and waits for its window; sets
# pid and window.
start_player() {
    # The pointer out of the way, over no button it could light up.
    xdotool mousemove $(xdotool getdisplaygeometry | awk '{print $1 - 1, $2 - 1}')
    local attempt status
    for attempt in 1 2; do
        SDL_AUDIODRIVER=${audio_driver:-dummy} "$player" "$@" "$work/game" 2>"$work/stderr" &
        pid=$!
        window=""
        for _ in $(seq 100); do
            window=$(xdotool search --onlyvisible --name 'コハクノモリアカデミー' 2>/dev/null | head -n 1) &&
                [ -n "$window" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$window" ] && return
        status=running
        kill -0 "$pid" 2>/dev/null || { status=0; wait "$pid" || status=$?; }
        # Now and then, under load, a new X client is refused (Qt then finds no platform):
        # that is the X server's doing, not the player's, and one more start is made.
        if [ "$attempt" = 1 ] && [ "$status" != running ] && grep -q 'Could not load the Qt platform plugin' "$work/stderr"; then
            echo "real-window check ($REAL_WINDOW_CHECK_INSIDE): the X server refused the player; starting it again: $(tr '\n' '|' <"$work/stderr")" >&2
            sleep 1
            continue
        fi
        break
    done
    fail "the window did not appear (the player: $status; its standard error: $(tr '\n' '|' <"$work/stderr"))"
}

# The client area's origin on the screen, and the scale it is drawn at: at a zoom, N;
# full screen, the largest scale that fits under the 19-pixel menu bar, centred (whole: the
# largest whole one).
# Sets cx, cy (the origin, fractional) and scale.
client_place() { # zoom | full
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ -n "$in_window" ] && X=0 Y=0
    if [ "$1" = full ] || [ "$1" = whole ]; then
        read -r cx cy scale < <(python3 -c "
import math
w, h = $WIDTH, $HEIGHT - 19
s = min(w / 662, h / 601)
s = math.floor(s) if '$1' == 'whole' else s
print($X + (w - 662 * s) / 2, $Y + 19 + (h - 601 * s) / 2, s)")
    else
        cx=$X cy=$((Y + 19)) scale=$1
    fi
}

# A client point (x, y) on the screen, as "X Y".
at() {
    python3 -c "print(int($cx + ($1 + 0.5) * $scale), int($cy + ($2 + 0.5) * $scale))"
}

# A client rectangle on the screen, as an ImageMagick geometry.
area() { # x y width height
    python3 -c "
s = $scale
print('%dx%d+%d+%d' % (round($3 * s), round($4 * s), round($cx + $1 * s), round($cy + $2 * s)))"
}

# How many pixels of a client rectangle on the screen, brought back to its 1x size,
# differ from the same rectangle of a picture of the stage.
differing_at_1x() { # x y width height picture picture_x picture_y
    convert "$work/screen.png" -crop "$(area "$1" "$2" "$3" "$4")" +repage \
        -resize "${3}x${4}!" "$work/a.png"
    convert "$5" -crop "${3}x${4}+$6+$7" +repage "$work/b.png"
    compare -metric AE -fuzz 10% "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# Waits for the title menu: the title picture on the stage, with the new-game button drawn
# over it on the fourth tick of the opening.
wait_for_title() {
    local ready=""
    for _ in $(seq 60); do
        shot screen
        local top on_button
        top=$(differing_at_1x 10 10 640 200 "$title" 0 0)
        on_button=$(differing_at_1x 186 306 211 26 "$title" 176 296)
        [ -n "${REAL_WINDOW_CHECK_DEBUG:-}" ] && echo "title: $top $on_button" >&2
        # Smooth scaling at a fractional factor differs a little from ImageMagick's own.
        if [ "${top%%.*}" -lt 5000 ] && [ "${on_button%%.*}" -gt 1000 ]; then
            ready=yes
            break
        fi
        sleep 0.5
    done
    [ -n "$ready" ] || fail "the title menu did not appear"
    cp "$work/screen.png" "$work/title.png"
}

# Closes a window through its close box and waits up to 5 s for the player to end; sets
# status to its exit status.
close_and_wait() { # window pid what_was_closed
    python3 "$here/close_window.py" "$1"
    for _ in $(seq 50); do
        kill -0 "$2" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$2" 2>/dev/null; then
        kill "$2"
        fail "the player did not end after its $3 was closed"
    fi
    status=0
    wait "$2" || status=$?
}

# Closes the player's window and checks that it ended with status 0.
close_player() {
    close_and_wait "$window" "$pid" window
    [ "$status" -eq 0 ] || fail "the player ended with status $status"
}

# The first choice of the demo is on screen: its second answer's text, in the message
# text's red, where the message label shows nothing on the page before it.
check_first_choice() {
    shot choice
    local red
    red=$(red_pixels choice "$(area 16 556 593 33)")
    [ "${red%%.*}" -gt 100 ] || fail "the first choice is not shown ($red red pixels in its second answer)"
}

# Clicks the new-game button on the title, then the read-on button: the story's second page.
new_game_and_one_page() {
    xdotool mousemove $(at 291 319) click 1
    sleep 1
    xdotool mousemove $(at 616 568) click 1
    sleep 1
}

# A new game by the keyboard: the focus mark on the first title button, and Enter.
new_game_by_keys() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
    xdotool key Tab Return
    sleep 1
}

window_run() {
    start_player
    client_place 1
    wait_for_title
    sleep 0.5
    new_game_and_one_page
    shot screen
    cp "$work/screen.png" "$work/page.png"

    # The stage shows the first story picture; the message label holds red text.
    local stage
    stage=$(differing "$(area 10 10 640 480)" "$work/game/data/001.jpg" 640x480+0+0)
    [ "${stage%%.*}" -lt 3072 ] || fail "the stage does not show picture 001 ($stage pixels differ)"
    local red
    red=$(red_pixels page "$(area 8 496 645 105)")
    [ "${red%%.*}" -gt 500 ] || fail "the message label shows no text ($red red pixels)"

    # Ctrl+C copies the page: its three lines as shown.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key ctrl+c
    sleep 0.5
    local copied
    copied=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ "$(head -n 1 <<<"$copied")" = "森の奥に、琥珀色の窓がならぶ古い校舎があった。" ] &&
        [ "$(wc -l <<<"$copied")" = 3 ] || fail "Ctrl+C did not copy the page (the clipboard holds: $copied)"

    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        convert "$work/title.png" -crop "662x620+$X+$Y" +repage "$shots/title.png"
        convert "$work/page.png" -crop "662x620+$X+$Y" +repage "$shots/story.png"
    fi
    close_player
    echo "real-window check: passed (title menu, new game, a story page, Ctrl+C, close box)"
}

# A game folder without its settings file: the player reports it in a box and, once the
# box is closed, ends with status 1.
broken_folder_run() {
    mkdir -p "$work/broken"
    cp -a "$demo/." "$work/broken/"
    rm "$work/broken/state.dat"
    SDL_AUDIODRIVER=dummy "$player" "$work/broken" 2>"$work/stderr-broken" &
    local pid=$! box=""
    for _ in $(seq 100); do
        box=$(xdotool search --onlyvisible --name 'コハクノモリアカデミー' 2>/dev/null | head -n 1) &&
            [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no error box for a folder without state.dat"
    sleep 0.5
    close_and_wait "$box" "$pid" "error box"
    [ "$status" -eq 1 ] || fail "the player ended with status $status after an error, not 1"
    echo "real-window check: passed (an error box, then exit status 1)"
}

# A zoom or full screen chosen while the window is up gives exactly the window the same
# choice gives at start: the window started with OPTIONS is grabbed on the title (or, with
# "story", on the first page after a new game by keys), then the window started at 1× is
# grabbed there after STEPS, and the two must not differ in one pixel. A step is a key, or
# desktop-fullscreen for the window manager's own full-screen command; base_options are
# given to the second start.
chosen_as_at_start() { # what place options story|title step...
    local what=$1 place=$2 options=$3 where=$4 step differ
    shift 4
    in_window=yes
    # Each start with no remembered choice: a zoom chosen is remembered.
    local config=$XDG_CONFIG_HOME
    export XDG_CONFIG_HOME=$work/config-chosen
    rm -rf "$XDG_CONFIG_HOME"
    # shellcheck disable=SC2086
    start_player $options
    sleep 1
    client_place "$place"
    wait_for_title
    [ "$where" = story ] && new_game_by_keys
    sleep 1
    shot at_start
    close_player
    rm -rf "$XDG_CONFIG_HOME"
    # shellcheck disable=SC2086
    start_player ${base_options:-}
    client_place 1
    wait_for_title
    [ "$where" = story ] && new_game_by_keys
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
    for step; do
        if [ "$step" = desktop-fullscreen ]; then
            wmctrl -i -r "$window" -b add,fullscreen
        else
            xdotool key "$step"
        fi
        sleep 1.5
    done
    shot chosen
    close_player
    in_window=""
    export XDG_CONFIG_HOME=$config
    differ=$(compare -metric AE "$work/at_start.png" "$work/chosen.png" null: 2>&1 || true)
    [ "$differ" = 0 ] || {
        [ -n "$shots" ] && { mkdir -p "$shots"; cp "$work/at_start.png" "$shots/at_start.png"; cp "$work/chosen.png" "$shots/chosen.png"; }
        fail "$what on the $where gives another window than ${options:-1x} at start ($differ pixels differ)"
    }
    echo "real-window check: passed ($what on the $where: the window ${options:-at 1x} gives at start, pixel for pixel)"
}

# The demo to its first choice: five pages after the new game, the third starting a
# transition that holds the read-on button for a second. Each page, then the choice, is on
# the clipboard as it appears.
zoom_run() {
    mkdir -p "$XDG_CONFIG_HOME/vnplayer"
    printf '[text]\ntoClipboard=true\n' >"$XDG_CONFIG_HOME/vnplayer/vnplayer.conf"
    local handed=("コハクノモリアカデミーへ、ようこそ。" "森の奥に、琥珀色の窓がならぶ古い校舎があった。"
        "「おはよう～。今日は朝の光がきれいだね」" "二人は並んで校舎に入り、教室の扉をあけた。"
        "放課後。どこへ行こうか？" "このまま教室にのこる")
    start_player --zoom 2
    client_place 2
    wait_for_title
    sleep 0.5
    xdotool mousemove $(at 291 319) click 1
    for page in 1 2 3 4 5; do
        sleep $([ "$page" = 4 ] && echo 2 || echo 1)
        [ "$(clipboard_line)" = "${handed[$((page - 1))]}" ] ||
            fail "page $page is not on the clipboard (it holds: $(clipboard_line))"
        xdotool mousemove $(at 616 568) click 1
    done
    sleep 1
    [ "$(clipboard_line)" = "${handed[5]}" ] || fail "the choice is not on the clipboard (it holds: $(clipboard_line))"
    check_first_choice
    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        convert "$work/title.png" -crop "$((662 * 2))x$((620 + 601))+$X+$Y" +repage "$shots/title_zoom2.png"
    fi
    close_player
    echo "real-window check: passed (--zoom 2: the demo to its first choice by clicks, each page on the clipboard)"
    chosen_as_at_start Ctrl+2 2 "--zoom 2" title ctrl+2
    chosen_as_at_start Ctrl+2 2 "--zoom 2" story ctrl+2
    chosen_as_at_start "Ctrl+2 then Ctrl+1" 1 "" story ctrl+2 ctrl+1
}

fullscreen_run() {
    start_player --fullscreen
    sleep 1
    client_place full
    [ "$WIDTH" = 1920 ] && [ "$HEIGHT" = 1080 ] || fail "the window is ${WIDTH}x$HEIGHT, not the screen"
    wait_for_title
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
    xdotool key Tab Return
    for page in 1 2 3 4 5; do
        sleep $([ "$page" = 4 ] && echo 2 || echo 1)
        xdotool key Return
    done
    sleep 1
    check_first_choice
    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        cp "$work/choice.png" "$shots/fullscreen_choice.png"
    fi
    close_player
    echo "real-window check: passed (--fullscreen: the demo to its first choice by keys)"

    # The second play: Ctrl held skips the pages read to the choice.
    start_player --fullscreen
    sleep 1
    client_place full
    wait_for_title
    new_game_by_keys
    local from reached="" red
    from=$(date +%s.%N)
    xdotool keydown ctrl
    for _ in $(seq 50); do
        shot choice
        red=$(red_pixels choice "$(area 16 556 593 33)")
        if [ "${red%%.*}" -gt 100 ]; then
            reached=$(python3 -c "print('%.1f' % ($(date +%s.%N) - $from))")
            break
        fi
        sleep 0.1
    done
    xdotool keyup ctrl
    [ -n "$reached" ] || fail "Ctrl held did not skip to the first choice"

    # Page Up: the history over the stage, in the message's red on black; Esc closes it.
    xdotool key Prior
    sleep 0.5
    shot history
    red=$(red_pixels history "$(area 10 10 620 470)")
    [ "${red%%.*}" -gt 1000 ] || fail "Page Up shows no history over the stage ($red red pixels)"
    if [ -n "$shots" ]; then
        convert "$work/history.png" -crop "$(area 0 0 662 601)" +repage -resize 662x601 "$shots/history.png"
    fi
    xdotool key Escape
    sleep 0.5
    shot closed
    red=$(red_pixels closed "$(area 10 10 620 470)")
    [ "${red%%.*}" -lt 1000 ] || fail "Esc did not close the history ($red red pixels on the stage)"
    close_player
    echo "real-window check: passed (--fullscreen: Ctrl held skipped to the choice, seen after ${reached} s; the history opened and closed)"
    chosen_as_at_start F11 full --fullscreen title F11
    chosen_as_at_start F11 full --fullscreen story F11
    chosen_as_at_start "Alt+Enter after F11 and Esc" full --fullscreen title F11 Escape alt+Return

    # A zoom that does not fit the screen: the largest that does, and one line saying so.
    start_player --zoom 2
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    close_player
    [ "${WIDTH}x$HEIGHT" = 662x620 ] || fail "--zoom 2 on a 1920x1080 screen gave a ${WIDTH}x$HEIGHT window, not 1x"
    [ "$(grep -c 'zoom 2 does not fit' "$work/stderr")" = 1 ] ||
        fail "--zoom 2 that does not fit said on standard error: $(cat "$work/stderr")"
    echo "real-window check: passed (--zoom 2 that does not fit: 1x, and one line on standard error)"
}

# Under a window manager (openbox): the zoom chosen by keys, and the window manager's own
# full-screen command, give what the options give at start.
wm_run() {
    command -v openbox >/dev/null && command -v wmctrl >/dev/null ||
        { echo "real-window check: window manager not checked (openbox or wmctrl is not installed)"; return; }
    openbox >/dev/null 2>&1 &
    local manager=$!
    sleep 1
    chosen_as_at_start "Ctrl+2 under a window manager" 2 "--zoom 2" story ctrl+2
    # At a whole factor: smooth scaling at a fractional one may round a pixel differently
    # where a part of the stage was drawn again rather than the whole.
    base_options=--integer-scale chosen_as_at_start "the window manager's full screen" whole \
        "--fullscreen --integer-scale" title desktop-fullscreen
    base_options=--integer-scale chosen_as_at_start "the window manager's full screen" whole \
        "--fullscreen --integer-scale" story desktop-fullscreen
    kill "$manager" 2>/dev/null || true
}

# Going back and continuing where a person meets them: under a window manager, with the
# key held as a hand holds it, and across a close and a kill.
rewind_run() {
    command -v openbox >/dev/null ||
        { echo "real-window check: going back not checked (openbox is not installed)"; return; }
    openbox >/dev/null 2>&1 &
    local manager=$!
    sleep 1
    # The window itself, wherever the window manager put it: grabbed, and clicked at places
    # of its own.
    in_window=yes
    grab() { import -window "$window" "$work/$1.png"; }
    click_at() { xdotool mousemove --window "$window" $(at "$1" "$2") click 1; }
    pixels_apart() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
    # Each page grabbed with the pointer away from the read-on button it clicked.
    read_on_and_grab() { # name
        click_at 616 568
        sleep 1.5
        xdotool mousemove $(xdotool getdisplaygeometry | awk '{print $1 - 1, $2 - 1}')
        sleep 0.5
        grab "$1"
    }
    same() { # shot shot what
        local differ
        differ=$(pixels_apart "$1" "$2")
        [ "$differ" = 0 ] || {
            [ -n "$shots" ] && { mkdir -p "$shots"; cp "$work/$1.png" "$work/$2.png" "$shots/"; }
            fail "$3 ($differ pixels differ)"
        }
    }
    # Started with --continue: the title comes, then the page; grabbed once it is there.
    continued() { # name expected what
        start_player --continue
        client_place 1
        local differ=""
        for _ in $(seq 40); do
            sleep 0.5
            grab "$1"
            [ "$(pixels_apart "$1" "$2")" = 0 ] && break
        done
        same "$1" "$2" "$3"
    }
    start_player
    client_place 1
    wait_for_title
    click_at 291 319
    read_on_and_grab second
    read_on_and_grab third
    [ "$(pixels_apart second third)" != 0 ] || fail "the read-on button did not read on"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool keydown BackSpace
    sleep 1.5
    xdotool keyup BackSpace
    sleep 1
    grab back
    same back second "Backspace held on the third page does not give the second page as it was shown"
    close_player
    continued continued second "--continue after closing on the second page does not show it"
    read_on_and_grab third_again
    same third_again third "reading on after continuing does not give the third page"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    continued after_kill third "--continue after a kill on the third page does not show it"
    close_player
    in_window=""
    kill "$manager" 2>/dev/null || true
    echo "real-window check: passed (under openbox, Backspace held on the third page gave the second as shown, pixel for pixel; --continue after a close and after kill -9 gave the page left)"
}

# The title music as a listener hears it: three passes of a piece whose tempo changes every
# 10 ticks, recorded from the sound device and timed note by note.
music_run() {
    python3 "$here/music_timing.py" make "$work/game/midi/トキワのテーマ.mid"
    export SDL_DISKAUDIOFILE=$work/sound.raw
    audio_driver=disk
    start_player
    client_place 1
    wait_for_title
    sleep 11
    close_player
    python3 "$here/music_timing.py" check "$work/sound.raw" || fail "the music is off its tempo map"
    echo "real-window check: passed (the title music on its tempo map, looping on its last tick)"
}

# Skipping at a person's pace: the shortcut that does not skip, the page a skip stops on
# heard as read by hand, and a skip that does not run past an answer's unread page.
skip_run() {
    python3 "$here/tone.py" make "$work/game/voice/v001.wav"
    # The first play reads the first two pages.
    start_player
    client_place 1
    wait_for_title
    sleep 0.5
    new_game_and_one_page
    close_player

    # The second play, its sound written to a file: Ctrl+C at a person's pace on page 1.
    export SDL_DISKAUDIOFILE=$work/sound.raw
    audio_driver=disk
    start_player
    client_place 1
    wait_for_title
    new_game_by_keys
    xdotool keydown ctrl
    sleep 0.35
    xdotool key c
    xdotool keyup ctrl
    sleep 0.5
    [ "$(clipboard_line)" = "コハクノモリアカデミーへ、ようこそ。" ] ||
        fail "Ctrl down 0.35 s before C did not copy the page on screen (the clipboard holds: $(clipboard_line))"
    # Ctrl held: the skip passes page 2 and stops on page 3, the first never shown.
    xdotool keydown ctrl
    sleep 2.5
    xdotool keyup ctrl
    sleep 2
    xdotool key ctrl+c
    sleep 0.5
    [ "$(clipboard_line)" = "「おはよう～。今日は朝の光がきれいだね」" ] ||
        fail "Ctrl held did not stop on the first unread page (the clipboard holds: $(clipboard_line))"
    # On by hand to the choice, and its first answer.
    for _ in 1 2 3; do
        xdotool key Return
        sleep 1.5
    done
    xdotool key 1
    sleep 1
    close_player
    unset SDL_DISKAUDIOFILE
    audio_driver=dummy
    python3 "$here/tone.py" heard "$work/sound.raw" ||
        fail "the voice of the page the skip stopped on was not heard"

    # The third play hands each page out: Ctrl held to the choice, the other answer clicked
    # with Ctrl still down; the skip stops on that answer's first page.
    export XDG_CONFIG_HOME=$work/config-handout
    mkdir -p "$XDG_CONFIG_HOME/vnplayer"
    printf '[text]\ntoClipboard=true\n' >"$XDG_CONFIG_HOME/vnplayer/vnplayer.conf"
    start_player
    client_place 1
    wait_for_title
    new_game_by_keys
    xdotool keydown ctrl
    local reached=""
    for _ in $(seq 50); do
        [ "$(clipboard_line)" = "このまま教室にのこる" ] && reached=yes && break
        sleep 0.1
    done
    [ -n "$reached" ] || { xdotool keyup ctrl; fail "Ctrl held did not skip to the first choice"; }
    sleep 0.3
    xdotool mousemove $(at 300 572) click 1
    sleep 2.5
    xdotool keyup ctrl
    sleep 0.5
    [ "$(clipboard_line)" = "図書室の棚には、琥珀色の背表紙の本が一冊だけあった。" ] ||
        fail "the skip did not stop on the unread page after the answer (the clipboard holds: $(clipboard_line))"
    close_player
    echo "real-window check: passed (Ctrl+C at a person's pace, the skip's stop page heard, no skip past an answer's unread page)"
}

# The demo as a screen reader meets it, then read aloud by the player itself.
access_run() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
    local bus=$!
    sleep 1
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_player
    /usr/bin/python3 "$here/screen_reader.py" \
        コハクノモリアカデミーへ 森の奥に 「おはよう 二人は並んで 放課後 \
        -- このまま教室にのこる 図書室へ寄り道する ||
        fail "a screen reader could not read the demo to its first choice"
    close_player
    echo "real-window check: passed (a screen reader read the title, five pages and the first choice)"
    voice_run
    kill "$bus" 2>/dev/null || true
}

# Reading aloud through speech-dispatcher, which the player starts; its sound goes to a file
# through ALSA's file plug-in, so that the check hears what was said without a sound card.
voice_run() {
    if [ ! -x /usr/bin/speech-dispatcher ] || [ ! -e /usr/lib/x86_64-linux-gnu/speech-dispatcher/spd_alsa.so ]; then
        echo "real-window check: reading aloud not checked (speech-dispatcher with its ALSA output is not installed)"
        return
    fi
    local home=$work/home spoken=$work/spoken.raw
    mkdir -p "$home/.config/speech-dispatcher"
    { cat /etc/speech-dispatcher/speechd.conf; echo 'AudioOutputMethod "alsa"'; } \
        >"$home/.config/speech-dispatcher/speechd.conf"
    printf 'pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "raw"\n}\n' "$spoken" \
        >"$home/.asoundrc"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache start_player
    client_place 1
    wait_for_title
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key v
    # The speech service starts with the first question, which can take seconds.
    for _ in $(seq 30); do
        grep -q '^on=true' "$home/.config/vnplayer/vnplayer.conf" 2>/dev/null && break
        sleep 0.5
    done
    grep -q '^on=true' "$home/.config/vnplayer/vnplayer.conf" ||
        fail "reading aloud did not turn on: $(tail -n 3 "$work/stderr")"
    xdotool key Tab Return
    local sizes=()
    for _ in 1 2 3; do
        sleep 4
        sizes+=("$(stat -c %s "$spoken" 2>/dev/null || echo 0)")
        xdotool key Return
    done
    close_player
    pkill -f "speech-dispatcher.*$home" 2>/dev/null || true
    # Each page adds its own speech to the file.
    [ "${sizes[0]}" -gt 10000 ] && [ "${sizes[1]}" -gt "${sizes[0]}" ] && [ "${sizes[2]}" -gt "${sizes[1]}" ] ||
        fail "the pages were not read aloud (bytes of speech after each page: ${sizes[*]})"
    echo "real-window check: passed (reading aloud: bytes of speech after each of three pages: ${sizes[*]})"
}

# The demo played by keys with Orca, Debian's screen reader, as a blind player plays it: its
# speech goes to a speech service of the check's own with a silent output, and what Orca
# says is read back from its debug log. Each page must be spoken as it appears, and each
# answer as the arrows reach it.
orca_run() {
    if ! command -v orca >/dev/null || [ ! -x /usr/bin/speech-dispatcher ]; then
        echo "real-window check: Orca not checked (orca or speech-dispatcher is not installed)"
        return
    fi
    local speechd=$work/speechd log=$work/orca.log
    [ -n "${REAL_WINDOW_CHECK_KEEP:-}" ] && echo "orca log: $log"
    mkdir -p "$speechd"
    printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' >"$speechd/speechd.conf"
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
    mkdir -p "$HOME"
    /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
    local bus=$!
    speech-dispatcher -s -t 0 -C "$speechd" -S "$speechd/socket" -c unix_socket >/dev/null 2>&1 &
    local service=$!
    export SPEECHD_ADDRESS=unix_socket:$speechd/socket
    sleep 1
    # Orca writes its log in blocks; on a terminal it writes each line as it comes.
    script -qfc "orca --replace --debug-file=/dev/tty" "$log" >/dev/null 2>&1 &
    local reader=$!
    sleep 4
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_player
    client_place 1
    wait_for_title
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 1
    # The first title button, a new game, five read-ons to the choice (the fourth page's
    # transition holds the read-on button a second), the second answer, the first, the
    # second again, taken, and two pages after it (the first after a transition too); then
    # a screenshot, whose file Orca is told of; then, through the menu bar, a save in slot 1
    # (システム → セーブ → セーブ１) and the ロード menu opened on its first item, which the
    # save describes.
    press_keys() {
        local key
        for key; do
            [ "$key" = wait ] && { sleep 1; continue; }
            xdotool key "$key"
            sleep 1.5
        done
    }
    press_keys Tab Return Return Return Return wait Return Return Down Up Down Return wait Return F12 \
        alt Down Down Right Return alt Down Down Down Right Escape Escape Escape
    sleep 1.5
    close_player
    # Started again: the load screen (つづきから), and its first slot's button.
    start_player
    client_place 1
    wait_for_title
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 1
    press_keys Tab Down Return Up
    sleep 1.5
    close_player
    kill "$reader" 2>/dev/null || true
    sleep 1
    { kill -9 "$reader" && wait "$reader"; } 2>/dev/null || true
    kill "$service" "$bus" 2>/dev/null || true
    unset SPEECHD_ADDRESS
    # What Orca said, one utterance a line, and the phrases it must have said in that order.
    python3 - "$log" "$work/spoken.txt" はじめから コハクノモリアカデミーへ 森の奥に 「おはよう 二人は並んで \
        放課後 このまま教室にのこる 図書室へ寄り道する このまま教室にのこる 図書室へ寄り道する \
        図書室の棚には いつのまにか "notification $HOME/Pictures/vnplayer/game-" ロード１ いつのまにか \
        ロード1（セーブあり） いつのまにか <<'PY' ||
import re, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
spoken = [re.sub(r"\n\s*", " / ", said)
          for said in re.findall(r"SPEECH OUTPUT: '(.*?)'\s*\[?\{", log, re.S)]
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(spoken) + "\n")
at = 0
for phrase in sys.argv[3:]:
    found = next((i for i in range(at, len(spoken)) if phrase in spoken[i]), None)
    if found is None:
        print("Orca did not say %s after: %s" % (phrase, " | ".join(spoken[max(0, at - 3):at])), file=sys.stderr)
        sys.exit(1)
    at = found + 1
PY
        fail "Orca did not speak every page, answer and save (what it said: $(tr '\n' '|' <"$work/spoken.txt"))"
    [ -n "$shots" ] && { mkdir -p "$shots"; cp "$work/spoken.txt" "$shots/orca_spoken.txt"; }
    echo "real-window check: passed (Orca spoke the title button, five pages, the answers as the arrows reached them, the pages after the answer, where F12's screenshot went, and the save in slot 1 as the ロード menu's item and the load screen's button describe it)"
}

# The player on a Wayland compositor (sway with a headless output, run as an unprivileged
# user, since sway refuses root), through Qt's Wayland platform: keys typed through the
# compositor's virtual keyboard, Ctrl+C read back from the Wayland clipboard, Ctrl+2 and
# Ctrl+1 measured on the compositor's own tree, and the compositor's full screen compared
# with F11's pixel for pixel.
wayland_run() {
    local tool
    for tool in sway swaymsg wtype wl-paste grim; do
        command -v "$tool" >/dev/null || { echo "real-window check: Wayland not checked ($tool is not installed)"; return; }
    done
    local as=() home=$work/wayland
    mkdir -p "$home/bin"
    # The player and what lies beside it, where the unprivileged user can reach them.
    cp -a "$player" "$(dirname "$player")"/vnplayer-movie.so "$home/bin/" 2>/dev/null || cp -a "$player" "$home/bin/"
    [ -d "$(dirname "$player")/i18n" ] && cp -a "$(dirname "$player")/i18n" "$home/bin/"
    cp -a "$work/game" "$home/game"
    chmod 755 "$work"
    if [ "$(id -u)" -eq 0 ]; then
        id vnplayer-check >/dev/null 2>&1 || useradd --system --no-create-home vnplayer-check
        chown -R vnplayer-check "$home"
        as=(runuser -u vnplayer-check --)
    fi
    chmod 700 "$home"
    "${as[@]}" env -i PATH="$PATH" HOME="$home" bash -c "$(declare -f wayland_inside); wayland_inside '$home'" ||
        fail "on Wayland: $(tail -n 1 "$home/result" 2>/dev/null)"
    echo "real-window check: passed (Wayland: $(tail -n 1 "$home/result"))"
}

# Runs as the unprivileged user: the compositor, the player, the checks; the last line of
# HOME/result says what was found.
wayland_inside() {
    local home=$1
    export XDG_RUNTIME_DIR=$home WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
    printf 'output HEADLESS-1 resolution 2560x1440\n' >"$home/sway.conf"
    say() { echo "$*" >>"$home/result"; }
    sway -c "$home/sway.conf" >"$home/sway.log" 2>&1 &
    local compositor=$! socket=""
    for _ in $(seq 50); do
        socket=$(ls "$home"/sway-ipc.*.sock 2>/dev/null | head -n 1)
        [ -n "$socket" ] && [ -S "$home/wayland-1" ] && break
        sleep 0.1
    done
    [ -n "$socket" ] || { say "sway did not start: $(tail -n 2 "$home/sway.log")"; return 1; }
    export SWAYSOCK=$socket WAYLAND_DISPLAY=wayland-1
    # The size of the player's window as the compositor has it, and whether it is full screen.
    window() {
        swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == "vnplayer":
        print("%dx%d%s" % (node["window_rect"]["width"], node["window_rect"]["height"],
                           " full" if node.get("fullscreen_mode") else ""))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
    }
    QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        "$home/bin/vnplayer" "$home/game" 2>"$home/player.log" &
    local pid=$! found=""
    for _ in $(seq 100); do
        found=$(window) && [ -n "$found" ] && break
        sleep 0.1
    done
    local status=0
    check() { # what expected actual
        [ "$2" = "$3" ] || { say "$1: $3, not $2"; status=1; }
    }
    # wtype's virtual keyboard lives as long as one command: each step is one, with its waits.
    sleep 3
    check "the window" 662x620 "$found"
    # A key typed before the compositor has given the new keyboard's focus to the window can
    # be lost: while nothing has been copied (the title is still up), the new game is asked
    # for again.
    local copied=""
    for _ in 1 2 3; do
        wtype -s 1000 -k Tab -s 500 -k Return -s 1500 -M ctrl -k c -m ctrl -s 500
        copied=$(wl-paste -n 2>/dev/null | head -n 1)
        [ -n "$copied" ] && break
    done
    check "Ctrl+C" "コハクノモリアカデミーへ、ようこそ。" "$copied"
    # Two pages on, then Backspace held as a hand holds it (Qt repeats it on Wayland): one
    # page back, the second.
    wtype -s 1000 -k Return -s 1500 -k Return -s 1500 -M ctrl -k c -m ctrl -s 500
    check "two pages on" "「おはよう～。今日は朝の光がきれいだね」" "$(wl-paste -n 2>/dev/null | head -n 1)"
    wtype -s 1000 -P BackSpace -s 1500 -p BackSpace -s 1000 -M ctrl -k c -m ctrl -s 500
    check "Backspace held on the third page" "森の奥に、琥珀色の窓がならぶ古い校舎があった。" \
        "$(wl-paste -n 2>/dev/null | head -n 1)"
    wtype -s 500 -M ctrl -k 2 -m ctrl -s 1500
    check "Ctrl+2" 1324x1221 "$(window)"
    wtype -s 500 -M ctrl -k 1 -m ctrl -s 1500
    check "Ctrl+1" 662x620 "$(window)"
    wtype -s 500 -k F11 -s 2000
    check "F11" "2560x1440 full" "$(window)"
    grim "$home/f11.png"
    wtype -s 500 -k F11 -s 1500
    swaymsg '[app_id="vnplayer"] fullscreen enable' >/dev/null
    sleep 2
    check "the compositor's full screen" "2560x1440 full" "$(window)"
    grim "$home/desktop_full.png"
    local differ
    differ=$(compare -metric AE "$home/f11.png" "$home/desktop_full.png" null: 2>&1 || true)
    check "the compositor's full screen against F11 (pixels differing)" 0 "$differ"
    swaymsg '[app_id="vnplayer"] fullscreen disable' >/dev/null
    sleep 1.5
    check "out of the compositor's full screen" 662x620 "$(window)"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    kill "$compositor" 2>/dev/null
    [ "$status" -eq 0 ] && say "Ctrl+C read back by wl-paste; Backspace held went one page back; Ctrl+2 1324x1221 and Ctrl+1 662x620; F11 and the compositor's full screen alike, pixel for pixel"
    return "$status"
}

# The player's sound levels and screenshots: the title music recorded through SDL's disk
# driver at 25 % and at 100 % of its level (set in the user's configuration), measured
# against each other; then F12 keeps the window's client area in the pictures folder.
levels_run() {
    export SDL_DISKAUDIOFILE=$work/sound.raw
    audio_driver=disk
    local percent rms=()
    for percent in 25 100; do
        mkdir -p "$XDG_CONFIG_HOME/vnplayer"
        printf '[audio]\nmusic_volume=%s\n' "$percent" >"$XDG_CONFIG_HOME/vnplayer/vnplayer.conf"
        rm -f "$SDL_DISKAUDIOFILE"
        start_player
        client_place 1
        wait_for_title
        sleep 4
        close_player
        rms+=("$(python3 - "$SDL_DISKAUDIOFILE" <<'PY'
import array, math, sys
samples = array.array("f", open(sys.argv[1], "rb").read())
# Three seconds from the music's first sound: the same notes at either level.
start = next((i for i, x in enumerate(samples) if x != 0), len(samples)) // 2 * 2
part = samples[start:start + 44100 * 2 * 3]
print(math.sqrt(sum(x * x for x in part) / max(1, len(part))) if len(part) == 44100 * 2 * 3 else 0)
PY
)")
    done
    unset SDL_DISKAUDIOFILE
    audio_driver=dummy
    python3 -c "
quiet, loud = $(printf '%s, %s' "${rms[0]}" "${rms[1]}")
ratio = quiet / loud if loud else 0
print('music at 25%% against 100%%: %.3f' % ratio)
exit(0 if loud > 0.005 and abs(ratio - 0.25) < 0.05 else 1)" ||
        fail "the music at 25 % is not a quarter of it at 100 % (RMS ${rms[*]})"

    # F12: the client area as it is on the screen, in the pictures folder.
    export HOME=$work/home
    mkdir -p "$HOME"
    rm -f "$XDG_CONFIG_HOME/vnplayer/vnplayer.conf"
    start_player
    client_place 1
    wait_for_title
    sleep 1
    import -window "$window" "$work/before.png"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.5
    xdotool key F12
    sleep 1.5
    close_player
    local taken
    taken=$(ls "$HOME/Pictures/vnplayer/"game-*.png 2>/dev/null | head -n 1)
    [ -n "$taken" ] || fail "F12 kept no screenshot in $HOME/Pictures/vnplayer ($(tail -n 2 "$work/stderr"))"
    grep -q "screenshot: $taken" "$work/stderr" || fail "F12 did not say where the screenshot went"
    convert "$work/before.png" -crop 662x601+0+19 +repage "$work/client.png"
    local differ
    differ=$(compare -metric AE "$taken" "$work/client.png" null: 2>&1 || true)
    [ "$differ" = 0 ] || fail "the screenshot is not the client area as shown ($differ pixels differ)"
    echo "real-window check: passed (the music at 25 % a quarter of it at 100 %; F12 kept the client area, pixel for pixel)"
}

case $REAL_WINDOW_CHECK_INSIDE in
window)
    window_run
    broken_folder_run
    ;;
zoom) zoom_run ;;
fullscreen) fullscreen_run ;;
music) music_run ;;
skip) skip_run ;;
access) access_run ;;
orca) orca_run ;;
wayland) wayland_run ;;
wm) wm_run ;;
levels) levels_run ;;
rewind) rewind_run ;;
esac
