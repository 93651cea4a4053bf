#!/usr/bin/env bash
# Regenerates the placeholder demo game in this folder: the start, title and notice
# pictures, six story pictures, the title-menu buttons, the loading and unseen-picture
# placeholders with the thumbnails, the music (make_midi.py), the wave sounds, the movie,
# the save/flag and list files and the CP932 scenario. Some files carry upper-case names,
# as games copied from Windows often do (AVI/OP.MPG, se/Chime.wav, data/NowLoad.jpg,
# midi/01.MID), while the scenario names them in lower case: the player must find them
# regardless of case.
# Needs ImageMagick (convert), fontconfig (fc-match), the IPA P Gothic font, iconv, sox,
# ffmpeg and /usr/bin/python3 with the mido module.
set -euo pipefail
cd "$(dirname "$0")"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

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

# Story picture 2: the empty classroom at dusk — the forest seen through a window.
make_story_2() {
    local args=()
    mapfile -d '' args < <(forest_row 330 50 30)
    caption '002' 'data/002.jpg' -size 640x480 "gradient:$AMBER-$NAVY" \
        -fill "$NIGHT" "${args[@]}" \
        -fill "$NAVY" -draw 'rectangle 0,330 640,480' -draw 'rectangle 0,0 40,330' \
        -draw 'rectangle 600,0 640,330' -draw 'rectangle 0,0 640,40' \
        -fill none -stroke "$NIGHT" -strokewidth 14 \
        -draw 'rectangle 40,40 600,330' -draw 'line 226,40 226,330' -draw 'line 413,40 413,330' \
        -draw 'line 40,185 600,185' \
        -stroke none -fill "$AMBER_DARK" -draw 'rectangle 120,380 520,400'
}

# Story picture 3: the library — shelves of books with one amber spine.
make_story_3() {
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
    caption '003' 'data/003.jpg' -size 640x480 "gradient:#3a2a1a-$NIGHT" "${args[@]}"
}

# A fixed sequence of pseudo-random numbers (a linear congruential generator), so the
# scattered rain is the same on every run. next_random N sets RANDOM_VALUE to 0 … N-1.
RANDOM_STATE=20240611
next_random() {
    RANDOM_STATE=$(((RANDOM_STATE * 1103515245 + 12345) % 2147483648))
    RANDOM_VALUE=$(((RANDOM_STATE >> 8) % $1))
}

# Story picture 4: a rainy window — misty grey-blue trees and roofs behind streaks of
# rain and drops on the glass, a dim room and a desk with an open book and a cup in front.
make_story_4() {
    local rain=() drops=() i x y length
    RANDOM_STATE=4
    for ((i = 0; i < 170; i++)); do
        next_random 680; x=$((RANDOM_VALUE - 20))
        next_random 360; y=$((RANDOM_VALUE + 20))
        next_random 26; length=$((RANDOM_VALUE + 16))
        rain+=(-draw "line $x,$y $((x - length / 5)),$((y + length))")
    done
    for ((i = 0; i < 34; i++)); do
        next_random 500; x=$((RANDOM_VALUE + 70))
        next_random 240; y=$((RANDOM_VALUE + 60))
        next_random 3; drops+=(-draw "circle $x,$y $((x + 2 + RANDOM_VALUE)),$y")
    done
    caption '004' 'data/004.jpg' -size 640x480 'gradient:#a9b8cc-#5d6e88' \
        -fill '#7d8da6' -draw 'ellipse 150,300 190,70 180,360' -draw 'ellipse 470,300 220,60 180,360' \
        -fill '#6b7b95' -draw 'rectangle 360,200 470,300' -draw 'polygon 350,200 415,160 480,200' \
        -draw 'rectangle 90,230 170,300' -draw 'polygon 80,230 130,195 180,230' \
        -fill '#8fa0b8' -draw 'rectangle 385,220 405,240' -draw 'rectangle 425,220 445,240' \
        -blur 0x4 \
        -stroke 'rgba(230,238,250,0.55)' -strokewidth 1 "${rain[@]}" \
        -stroke 'rgba(245,250,255,0.45)' -fill 'rgba(200,214,232,0.35)' "${drops[@]}" \
        -stroke none -fill "$NAVY" -draw 'rectangle 0,0 640,50' -draw 'rectangle 0,0 60,330' \
        -draw 'rectangle 580,0 640,330' -draw 'rectangle 0,310 640,480' \
        -fill none -stroke "$NIGHT" -strokewidth 12 \
        -draw 'rectangle 60,50 580,316' -draw 'line 320,50 320,316' -draw 'line 60,183 580,183' \
        -stroke none -fill "$NAVY_LIGHT" -draw 'rectangle 48,316 592,330' \
        -fill 'rgba(169,184,204,0.18)' -draw 'polygon 60,330 580,330 620,380 20,380' \
        -fill "$AMBER_DARK" -draw 'polygon 30,372 610,372 660,480 -20,480' \
        -fill '#7a4510' -draw 'rectangle 0,462 640,480' \
        -fill "$CREAM" -draw 'polygon 190,398 268,392 272,436 186,442' \
        -draw 'polygon 272,392 350,398 354,442 272,436' \
        -fill none -stroke '#c9b48e' -strokewidth 2 -draw 'line 272,392 272,436' \
        -draw 'line 200,410 258,406' -draw 'line 200,420 258,416' -draw 'line 284,406 342,410' \
        -draw 'line 284,416 342,420' -draw 'line 284,426 330,429' \
        -stroke "$NAVY_LIGHT" -strokewidth 6 -draw 'ellipse 470,408 12,11 270,90' \
        -stroke none -fill "$NAVY_LIGHT" -draw 'rectangle 432,388 468,430' \
        -fill "$CREAM" -draw 'ellipse 450,388 18,4 0,360' \
        -fill "$NAVY" -draw 'ellipse 450,388 14,3 0,360'
}

# Prints -draw arguments for one tree beside the forest path: a trunk and three stacked
# pine layers. Arguments: centre x, ground y, height, colour.
path_tree() {
    local x=$1 ground=$2 h=$3 colour=$4
    local trunk=$((h / 18 + 2)) w=$((h * 9 / 20))
    printf '%s\0' -fill "$colour" \
        -draw "rectangle $((x - trunk)),$((ground - h / 3)) $((x + trunk)),$ground" \
        -draw "polygon $x,$((ground - h)) $((x + w / 2)),$((ground - h * 5 / 9)) $((x - w / 2)),$((ground - h * 5 / 9))" \
        -draw "polygon $x,$((ground - h * 4 / 5)) $((x + w * 3 / 4)),$((ground - h * 3 / 8)) $((x - w * 3 / 4)),$((ground - h * 3 / 8))" \
        -draw "polygon $x,$((ground - h * 3 / 5)) $((x + w)),$((ground - h / 5)) $((x - w)),$((ground - h / 5))"
}

# Story picture 5: a forest path — a path running between rows of trees, far ones pale
# and near ones dark, to a warm amber light where it ends.
make_story_5() {
    local trees=() glow=() more=() i ground h colour r
    local colours=("$NAVY_LIGHT" "$NAVY_LIGHT" '#22305e' "$NAVY" '#111a3a' "$NIGHT")
    for r in 230 180 135 95 60 32; do
        glow+=(-draw "circle 320,250 $((320 + r)),250")
    done
    for i in 0 1 2 3 4 5; do
        ground=$((262 + i * i * 8 + i * 10))
        h=$((60 + i * i * 26 + i * 20))
        colour=${colours[i]}
        mapfile -d '' more < <(path_tree $((282 - i * 10 - i * i * 16)) "$ground" "$h" "$colour")
        trees+=("${more[@]}")
        mapfile -d '' more < <(path_tree $((360 + i * 12 + i * i * 15)) $((ground + 4)) $((h + 8)) "$colour")
        trees+=("${more[@]}")
    done
    caption '005' 'data/005.jpg' -size 640x480 "gradient:$NAVY-$NAVY_LIGHT" \
        -fill 'rgba(242,169,59,0.22)' "${glow[@]}" -blur 0x18 \
        -fill '#1c3036' -draw 'rectangle 0,262 640,480' \
        -fill "$AMBER_DARK" -draw 'polygon 306,262 334,262 520,480 120,480' \
        -fill '#c07a24' -draw 'polygon 306,262 334,262 400,340 240,340' \
        -fill "$AMBER" -draw 'polygon 308,262 332,262 352,290 288,290' \
        -fill "$AMBER_LIGHT" -draw 'ellipse 320,256 26,12 0,360' \
        -fill 'rgba(255,210,127,0.10)' -draw 'polygon 320,250 140,480 230,480' \
        -draw 'polygon 320,250 420,480 500,480' \
        "${trees[@]}"
}

# Prints -draw arguments for a small standing figure seen against the light: feet at
# x,y, height h; with "wave" as the fourth argument one arm is raised.
figure() {
    local x=$1 y=$2 h=$3 pose=${4:-}
    local head=$((h / 7)) shoulder=$((y - h * 5 / 7)) hip=$((y - h * 2 / 5))
    printf '%s\0' -draw "circle $x,$((y - h + head)) $((x + head)),$((y - h + head))" \
        -draw "polygon $((x - h / 9)),$shoulder $((x + h / 9)),$shoulder $((x + h / 6)),$hip $((x - h / 6)),$hip" \
        -draw "rectangle $((x - h / 10)),$hip $((x - h / 40)),$y" \
        -draw "rectangle $((x + h / 40)),$hip $((x + h / 10)),$y" \
        -draw "line $((x - h / 9)),$shoulder $((x - h / 5)),$((y - h * 2 / 5))"
    if [[ $pose == wave ]]; then
        printf '%s\0' -draw "line $((x + h / 9)),$shoulder $((x + h / 4)),$((y - h))"
    else
        printf '%s\0' -draw "line $((x + h / 9)),$shoulder $((x + h / 5)),$((y - h * 2 / 5))"
    fi
}

# Story picture 6: a farewell at sunset — a navy sky warming to amber at the horizon, a
# big sun half behind the hills and two small figures on the near hill, one waving.
make_story_6() {
    local people=() more=()
    mapfile -d '' people < <(figure 292 338 46)
    mapfile -d '' more < <(figure 346 334 42 wave)
    people+=("${more[@]}")
    caption '006' 'data/006.jpg' \
        \( -size 640x220 "gradient:$NIGHT-$NAVY_LIGHT" \) \
        \( -size 640x260 "gradient:$NAVY_LIGHT-$AMBER" \) -append +repage \
        -fill 'rgba(242,169,59,0.28)' -draw 'circle 320,330 520,330' -draw 'circle 320,330 470,330' \
        -blur 0x14 \
        -fill "$CREAM" -draw 'point 60,30' -draw 'point 140,78' -draw 'point 212,22' \
        -draw 'point 420,44' -draw 'point 500,90' -draw 'point 584,36' -draw 'point 318,58' \
        -draw 'point 250,104' -draw 'point 30,120' -draw 'point 612,128' \
        -fill "$AMBER" -draw 'circle 320,330 320,200' \
        -fill "$AMBER_LIGHT" -draw 'circle 320,330 320,226' \
        -fill 'rgba(168,98,18,0.55)' -draw 'roundrectangle 150,262 430,270 4,4' \
        -draw 'roundrectangle 240,286 520,293 4,4' -draw 'roundrectangle 120,232 300,238 3,3' \
        -fill "$NAVY_LIGHT" -draw 'ellipse 110,400 260,70 180,360' -draw 'ellipse 560,390 240,80 180,360' \
        -fill '#1f2e60' -draw 'rectangle 0,380 640,480' -draw 'ellipse 470,420 320,60 180,360' \
        -fill "$NAVY" -draw 'ellipse 320,500 420,170 180,360' \
        -fill "$NIGHT" \
        -stroke "$NIGHT" -strokewidth 4 "${people[@]}" -stroke none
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

# One title-menu button: 211x26, a navy bar with an amber rim and the label centred in
# cream. With "locked" as the third argument it is drawn greyed out.
button() {
    local label=$1 out=$2 state=${3:-}
    local ground=$NAVY rim=$AMBER ink=$CREAM
    if [[ $state == locked ]]; then
        ground='#1c2030' rim='#5a5e6a' ink='#7c808c'
    fi
    convert -size 211x26 "xc:$NIGHT" \
        -fill "$ground" -stroke "$rim" -strokewidth 1 -draw 'roundrectangle 1,1 209,24 6,6' \
        -stroke none -font "$FONT" -pointsize 16 -gravity center \
        -fill "$NIGHT" -annotate +1+1 "$label" \
        -fill "$ink" -annotate +0+0 "$label" \
        -type TrueColor "BMP3:$out"
}

# The title menu's buttons, the locked "???" one and the load menu's buttons.
make_menu_buttons() {
    button 'はじめから' data/NewGame.bmp
    button 'つづきから' data/loadGame.bmp
    button 'ＣＧモード' data/cgagain.bmp
    button 'シーン回想' data/sceneagain.bmp
    button '音楽鑑賞' data/music.bmp
    button 'ムービー鑑賞' data/anime.bmp
    button 'おわり' data/End.bmp
    button '？？？' data/hatena.bmp locked
    local digits=(１ ２ ３ ４ ５ ６) n
    for n in 1 2 3 4 5 6; do
        button "ロード${digits[n - 1]}" "data/load$n.bmp"
    done
    button 'もどる' data/back.bmp
}

# The loading picture and the placeholder shown for a picture not seen yet.
make_placeholder_pictures() {
    # A spinner of eight dots round 320,200, fading from amber to navy.
    local spinner=() i
    local xs=(36 25 0 -25 -36 -25 0 25) ys=(0 25 36 25 0 -25 -36 -25)
    local colours=("$AMBER_LIGHT" "$AMBER" "$AMBER" "$AMBER_DARK" "$AMBER_DARK" "$NAVY_LIGHT" "$NAVY_LIGHT" "$NAVY_LIGHT")
    for i in 0 1 2 3 4 5 6 7; do
        spinner+=(-fill "${colours[i]}"
            -draw "circle $((320 + xs[i])),$((200 + ys[i])) $((326 + xs[i])),$((200 + ys[i]))")
    done
    convert -size 640x480 "gradient:$NAVY-$NIGHT" "${spinner[@]}" \
        -font "$FONT" -gravity center \
        -fill "$CREAM" -pointsize 28 -annotate +0+70 'ロード中…' \
        -quality 92 'data/NowLoad.jpg'
    convert -size 640x480 "xc:$NIGHT" \
        -fill none -stroke "$NAVY_LIGHT" -strokewidth 2 -draw 'roundrectangle 40,40 600,440 16,16' \
        -stroke none -font "$FONT" -gravity center \
        -fill "$AMBER_DARK" -pointsize 120 -annotate +0-40 '？' \
        -fill "$CREAM" -pointsize 28 -annotate +0+90 'まだ見ていません' \
        -quality 92 'data/nothing.jpg'
}

# The CG mode's 160x120 thumbnails: a placeholder and the six story pictures scaled.
make_thumbnails() {
    mkdir -p data/smallsize
    convert -size 160x120 "xc:$NIGHT" \
        -fill none -stroke "$NAVY_LIGHT" -strokewidth 1 -draw 'roundrectangle 6,6 153,113 6,6' \
        -stroke none -font "$FONT" -gravity center \
        -fill "$AMBER_DARK" -pointsize 44 -annotate +0-8 '？' \
        -fill "$CREAM" -pointsize 12 -annotate +0+36 'まだ見ていません' \
        -quality 92 'data/smallsize/nothing.jpg'
    local n
    for n in 001 002 003 004 005 006; do
        convert "data/$n.jpg" -resize '160x120!' -quality 92 "data/smallsize/$n.jpg"
    done
}

# The music: three original pieces written note by note in make_midi.py.
make_music() {
    /usr/bin/python3 make_midi.py midi
}

# A soft bell: three partials of C6 mixed to one channel, a quick strike and a long fade.
make_chime() {
    sox -R -n -r 22050 -c 3 -b 16 "$WORK/partials.wav" \
        synth 1.2 sine 1046.5 sine 2093 sine 3139.5
    sox -R "$WORK/partials.wav" -c 1 -b 16 se/Chime.wav \
        remix 1v0.55,2v0.25,3v0.1 fade l 0.004 1.2 1.15 reverb 30 gain -n -6
}

# Soft rain that loops: filtered pink noise whose last 0.4 seconds are cross-faded into
# its first, so the end runs straight on into the start. 16-bit mono at 22050 Hz, so
# 2.2 seconds stay under 100 KB.
make_rain() {
    local length=2.2 overlap=0.4 body=1.8 made=2.6
    sox -R -n -r 22050 -c 1 -b 16 "$WORK/noise.wav" \
        synth "$made" pinknoise \
        highpass 300 lowpass 2600 lowpass 5000 gain -n -14
    sox -R "$WORK/noise.wav" "$WORK/body.wav" trim "$overlap" "$body"
    sox -R "$WORK/noise.wav" "$WORK/tail.wav" trim "$length" "$overlap" fade q 0 "$overlap" "$overlap"
    sox -R "$WORK/noise.wav" "$WORK/head.wav" trim 0 "$overlap" fade q "$overlap"
    sox -R -m -v 1 "$WORK/tail.wav" -v 1 "$WORK/head.wav" "$WORK/seam.wav"
    sox -R "$WORK/body.wav" "$WORK/seam.wav" se/rain.wav
}

# A door: a short creak rising in pitch, then a low thud. IMA ADPCM, 4 bits a sample.
make_door() {
    sox -R -n -r 22050 -c 1 -b 16 "$WORK/creak.wav" \
        synth 0.45 sawtooth 70:130 tremolo 28 70 bandpass 900 2q fade h 0.05 0.45 0.12 gain -n -8
    sox -R -n -r 22050 -c 1 -b 16 "$WORK/thud.wav" \
        synth 0.5 brownnoise synth 0.5 sine amod 55 lowpass 300 fade l 0.005 0.5 0.45 gain -n -3
    sox -R "$WORK/creak.wav" "$WORK/thud.wav" -e ima-adpcm se/door.wav
}

# A voice stand-in: syllables of a filtered sawtooth, each a pitch glide, with short
# gaps, shaped like a spoken phrase. Arguments: the output, then "length:from:to" for
# each syllable (seconds, Hz).
voice_phrase() {
    local out=$1 parts=() i=0 syllable length from to
    shift
    for syllable in "$@"; do
        IFS=: read -r length from to <<< "$syllable"
        sox -R -n -r 22050 -c 1 -b 16 "$WORK/syllable$i.wav" \
            synth "$length" sawtooth "$from:$to" \
            fade h 0.03 "$length" 0.06 pad 0 0.04
        parts+=("$WORK/syllable$i.wav")
        i=$((i + 1))
    done
    sox -R "${parts[@]}" "$out" \
        gain -16 equalizer 650 1.2q +8 equalizer 1200 1.5q +5 lowpass 3000 highpass 120 \
        tremolo 6 20 gain -n -4
}

# Two short "lines": a rising question and a falling statement.
make_voices() {
    voice_phrase voice/v001.wav 0.14:190:210 0.12:210:220 0.18:215:200 0.30:200:290
    voice_phrase voice/v002.wav 0.16:240:250 0.14:250:230 0.20:235:210 0.24:205:160
}

# The sound effects and the voices.
make_sounds() {
    mkdir -p se voice
    make_chime
    make_rain
    make_door
    make_voices
}

# The opening movie: four seconds of a slowly drifting navy/amber gradient with the
# name fading in, over a soft F major chord. MPEG-1 video and MP2 audio in an MPEG
# program stream.
make_movie() {
    mkdir -p AVI
    local text="fontfile=$FONT:fontcolor=0x${AMBER#\#}:x=(w-text_w)/2"
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "gradients=s=320x240:r=25:d=4:seed=7:speed=0.02:nb_colors=3:c0=0x${NIGHT#\#}:c1=0x${NAVY_LIGHT#\#}:c2=0x${AMBER_DARK#\#}" \
        -f lavfi -i "aevalsrc=0.12*(sin(2*PI*174.6*t)+sin(2*PI*220*t)+sin(2*PI*261.6*t)+0.5*sin(2*PI*349.2*t))|0.12*(sin(2*PI*174.8*t)+sin(2*PI*220.2*t)+sin(2*PI*261.8*t)+0.5*sin(2*PI*523.3*t)):s=44100:d=4" \
        -vf "drawtext=$text:text='コハクノモリアカデミー':fontsize=26:y=(h-text_h)/2-10:alpha='min(1,max(0,(t-0.5)/1.2))',drawtext=fontfile=$FONT:fontcolor=0x${CREAM#\#}:x=(w-text_w)/2:text='demo':fontsize=16:y=h/2+24:alpha='min(1,max(0,(t-1.5)/1))',fade=t=in:st=0:d=0.5,fade=t=out:st=3.5:d=0.5" \
        -af 'afade=t=in:st=0:d=0.5,afade=t=out:st=3.2:d=0.8' \
        -c:v mpeg1video -b:v 1M -c:a mp2 -ac 2 -b:a 128k -threads 1 \
        -flags +bitexact -fflags +bitexact -f mpeg AVI/OP.MPG
}

# The save files the player expects: printed numbers and flags with CR LF line ends.
make_state_files() {
    printf ' 1 \r\n 1 \r\n 1 \r\n' > state.dat
    printf '4\r\n0\r\n0\r\n0\r\n0\r\n' > endlist.dat
    printf '6\r\n' > cgmode.dat
    printf '#FALSE#\r\n%.0s' 1 2 3 4 5 6 >> cgmode.dat
}

# Writes a list file: the arguments one a line, in CP932 with CR LF line ends.
cp932_lines() {
    local out=$1
    shift
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP932 > "$out"
}

# The lists of replayable scenes, music (titles that are also the stems in midi/) and
# movies (stems in AVI/). The scene titles are quoted.
make_lists() {
    cp932_lines Scenelist.dat 3 '"朝の校舎"' '"図書室の地図"' '"森の約束"'
    cp932_lines list.dat 3 'トキワのテーマ' 01 02
    cp932_lines animelist.dat 1 op
}

# Removes the lower-case names that earlier runs wrote for files now made with other
# letter case, so that only one spelling of each is left on a case-sensitive disk.
remove_old_names() {
    rm -rf avi
    rm -f data/nowload.jpg se/chime.wav midi/01.mid
}

# The scenario: UTF-8 source converted to CP932 with CR LF line ends.
make_scenario() {
    iconv -f UTF-8 -t CP932 datafile.utf8.txt | sed 's/$/\r/' > datafile
}

main() {
    remove_old_names
    mkdir -p data
    make_start_picture
    make_title_picture
    make_notice_picture
    make_story_1
    make_story_2
    make_story_3
    make_story_4
    make_story_5
    make_story_6
    make_menu_buttons
    make_placeholder_pictures
    make_thumbnails
    make_music
    make_sounds
    make_movie
    make_state_files
    make_lists
    make_scenario
}

main "$@"
