#!/usr/bin/env bash
# Regenerates the placeholder demo game in this folder: the start, title and notice
# pictures, three story pictures, the save/flag files and the CP932 scenario.
# Needs ImageMagick (convert), fontconfig (fc-match), the IPA P Gothic font and iconv.
set -euo pipefail
cd "$(dirname "$0")"

FONT="$(fc-match -f '%{file}' IPAPGothic)"

# One palette for the whole demo: deep navy grounds, amber marks, cream text.
NIGHT='#0b1228'
NAVY='#16224a'
NAVY_LIGHT='#2a3d75'
AMBER='#f2a93b'
AMBER_LIGHT='#ffd27f'
AMBER_DARK='#a86212'
CREAM='#f5e6c8'

# Prints an ImageMagick polygon for one pine: centre x, ground y, width, height.
pine() {
    local cx=$1 ground=$2 w=$3 h=$4
    echo "polygon $cx,$((ground - h)) $((cx + w / 2)),$ground $((cx - w / 2)),$ground"
}

# Prints -draw arguments for a row of pines along the bottom, heights varied by a
# fixed pattern so every run draws the same forest.
forest_row() {
    local ground=$1 base=$2 step=$3 i=0 x h
    for ((x = -10; x <= 660; x += step)); do
        h=$((base + (i * 37 % 5) * 14))
        printf '%s\0' -draw "$(pine "$x" "$ground" $((h * 2 / 3)) "$h")"
        i=$((i + 1))
    done
}

# The start picture: a title card with the game's name and a small "demo" subtitle.
make_start_picture() {
    local args=()
    mapfile -d '' args < <(forest_row 480 90 34)
    convert -size 640x480 "gradient:$NAVY_LIGHT-$NIGHT" \
        -fill "$AMBER_DARK" -draw 'circle 320,200 320,110' \
        -fill "$AMBER" -draw 'circle 320,200 320,130' \
        -fill "$NIGHT" "${args[@]}" \
        -font "$FONT" -gravity center \
        -fill "$NIGHT" -pointsize 46 -annotate +2+82 'コハクノモリアカデミー' \
        -fill "$AMBER_LIGHT" -pointsize 46 -annotate +0+80 'コハクノモリアカデミー' \
        -fill "$CREAM" -pointsize 22 -annotate +0+130 '― demo ―' \
        -quality 92 'data/題字.jpg'
}

# The title picture: a quieter forest under a night sky, the name at the top and the
# middle left plain for the menu buttons.
make_title_picture() {
    local args=()
    mapfile -d '' args < <(forest_row 480 60 26)
    convert -size 640x480 "gradient:$NAVY-$NIGHT" \
        -fill "$AMBER_LIGHT" -draw 'circle 540,70 540,52' \
        -fill "$NAVY" -draw 'circle 548,64 548,50' \
        -fill "$CREAM" -draw 'point 80,40' -draw 'point 150,90' -draw 'point 230,30' \
        -draw 'point 400,60' -draw 'point 460,120' -draw 'point 60,140' \
        -fill "$AMBER_DARK" "${args[@]}" \
        -font "$FONT" -gravity north \
        -fill "$AMBER" -pointsize 38 -annotate +0+48 'コハクノモリアカデミー' \
        -fill "$CREAM" -pointsize 18 -annotate +0+100 'demo' \
        -quality 92 'data/題名.jpg'
}

# The notice picture: says this is a demo game made to test the player.
make_notice_picture() {
    convert -size 640x480 "xc:$NIGHT" \
        -fill none -stroke "$AMBER" -strokewidth 2 -draw 'roundrectangle 40,40 600,440 16,16' \
        -stroke none -font "$FONT" -gravity north \
        -fill "$AMBER" -pointsize 32 -annotate +0+90 'おことわり' \
        -fill "$CREAM" -pointsize 20 \
        -annotate +0+180 'このゲームは、プレイヤーの動作を' \
        -annotate +0+215 '確かめるために作られたデモゲームです。' \
        -annotate +0+270 '登場する人物・場所・お話は' \
        -annotate +0+305 'すべて架空のものです。' \
        -type TrueColor 'BMP3:data/お断り.bmp'
}

# Story picture 1: morning — an amber sun over green-grey hills and a school roof.
make_story_1() {
    caption '001' 'data/001.jpg' -size 640x480 "gradient:$AMBER_LIGHT-$NAVY_LIGHT" \
        -fill "$AMBER" -draw 'circle 470,150 470,100' \
        -fill '#3b5a4a' -draw 'ellipse 160,490 340,160 180,360' \
        -fill '#2d4a3c' -draw 'ellipse 520,500 320,170 180,360' \
        -fill "$NAVY" -draw 'rectangle 250,250 420,400' \
        -fill "$AMBER_DARK" -draw 'polygon 235,250 335,190 435,250' \
        -fill "$AMBER_LIGHT" -draw 'rectangle 275,280 305,320' -draw 'rectangle 365,280 395,320' \
        -draw 'rectangle 320,280 350,320'
}

# Story picture 2: the library — shelves of books with one amber spine.
make_story_2() {
    local args=() x shelf colour
    for shelf in 120 230 340; do
        args+=(-fill "$AMBER_DARK" -draw "rectangle 60,$((shelf + 80)) 580,$((shelf + 88))")
        for ((x = 70; x < 570; x += 22)); do
            colour=$NAVY_LIGHT
            if ((x % 3 == 0)); then colour=$NAVY; fi
            if ((shelf == 230 && x == 312)); then colour=$AMBER; fi
            args+=(-fill "$colour" -draw "rectangle $x,$((shelf + 10 + x % 17)) $((x + 18)),$((shelf + 80))")
        done
    done
    caption '002' 'data/002.jpg' -size 640x480 "gradient:#3a2a1a-$NIGHT" "${args[@]}"
}

# Story picture 3: the empty classroom at dusk — the forest seen through a window.
make_story_3() {
    local args=()
    mapfile -d '' args < <(forest_row 330 50 30)
    caption '003' 'data/003.jpg' -size 640x480 "gradient:$AMBER-$NAVY" \
        -fill "$NIGHT" "${args[@]}" \
        -fill "$NAVY" -draw 'rectangle 0,330 640,480' -draw 'rectangle 0,0 40,330' \
        -draw 'rectangle 600,0 640,330' -draw 'rectangle 0,0 640,40' \
        -fill none -stroke "$NIGHT" -strokewidth 14 \
        -draw 'rectangle 40,40 600,330' -draw 'line 226,40 226,330' -draw 'line 413,40 413,330' \
        -draw 'line 40,185 600,185' \
        -stroke none -fill "$AMBER_DARK" -draw 'rectangle 120,380 520,400'
}

# The caption stamped on every story picture: its number, bottom-right, on a dark tab.
CAPTION_OPTS=(-fill "$NIGHT" -draw 'roundrectangle 540,436 630,470 8,8'
    -font "$FONT" -pointsize 22 -fill "$CREAM" -gravity southeast -annotate +24+14)

# Runs convert with the caption options, then text and output path.
caption() {
    local text=$1 out=$2
    shift 2
    convert "$@" "${CAPTION_OPTS[@]}" "$text" -quality 92 "$out"
}

# The save files the player expects: printed numbers and flags with CR LF line ends.
make_state_files() {
    printf ' 1 \r\n 1 \r\n 1 \r\n' > state.dat
    printf '4\r\n0\r\n0\r\n0\r\n0\r\n' > endlist.dat
    printf '3\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n' > cgmode.dat
}

# The scenario: UTF-8 source converted to CP932 with CR LF line ends.
make_scenario() {
    iconv -f UTF-8 -t CP932 datafile.utf8.txt | sed 's/$/\r/' > datafile
}

main() {
    mkdir -p data
    make_start_picture
    make_title_picture
    make_notice_picture
    make_story_1
    make_story_2
    make_story_3
    make_state_files
    make_scenario
}

main "$@"
