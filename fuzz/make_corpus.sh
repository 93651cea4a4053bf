#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets, fuzz/corpus/<target>/, from the demo game in
# demo/: its scenario whole and cut into parts, its record files, the commands it sends for
# its music, the names in its folder and the paths its scenario uses, and its MIDI pieces.
# The output is committed; run again after the demo changes.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=demo
out=fuzz/corpus
targets=(fuzz_scenario fuzz_records fuzz_mci fuzz_paths fuzz_midi)
for target in "${targets[@]}"; do
    rm -rf "${out:?}/$target"
    mkdir -p "$out/$target"
done

# ---- fuzz_scenario: scenario bytes, 0x00 0xFF, then one byte per action ----
# An action byte is its kind (low three bits) plus an argument (the bits above):
# 0 read on, 1 answer 0, 2 answer 1, 3 save slot k, 4 load slot k, 5 Timer1 ticks,
# 6 new game, 7 a sound setting.
action() { # kind argument
    printf "\\x$(printf %02x $(($1 | ($2 << 3))))"
}
clicks() { # count
    for ((i = 0; i < $1; i++)); do action 0 0; done
}
lines() { # first last: lines of the demo scenario, line ends kept
    sed -n "$1,$2p" "$demo/datafile"
}
scenario_seed() { # name, scenario on stdin, actions as arguments
    local file="$out/fuzz_scenario/$1"
    shift
    cat >"$file"
    printf '\x00\xff' >>"$file"
    "$@" >>"$file"
}

# The whole demo with the fixed run of actions the target uses without a mark.
cp "$demo/datafile" "$out/fuzz_scenario/demo_default"

story_run() {
    action 6 0; clicks 6; action 3 0; action 1 0; clicks 4; action 5 9; clicks 3
    action 4 0; action 2 0; clicks 4; action 3 1; action 7 1; clicks 6; action 4 1; clicks 4
}
scenario_seed demo_story story_run <"$demo/datafile"

# Cut parts: the opening pages with music, sound and a squeeze; the first choice with its
# save point, labels and jump; the transitions; the last scene with the completion flags.
opening_run() { action 6 0; clicks 3; action 5 20; action 5 0; clicks 3; action 7 5; clicks 2; }
lines 1 23 | scenario_seed demo_opening opening_run
choice_run() {
    action 6 0; clicks 2; action 3 2; action 2 0; clicks 2; action 4 2; action 1 0; clicks 2
}
lines 22 45 | scenario_seed demo_choice choice_run
transition_run() { action 6 0; action 5 31; clicks 2; action 5 10; clicks 2; action 0 0; }
lines 38 78 | scenario_seed demo_transitions transition_run
ending_run() { action 6 0; clicks 4; action 1 0; clicks 4; action 6 0; clicks 2; }
lines 79 "$(wc -l <"$demo/datafile")" | scenario_seed demo_ending ending_run

# ---- fuzz_records: one byte for the kind of record, then the file ----
record_seed() { # kind name file
    { printf "\\x$(printf %02x "$1")"; cat "$3"; } >"$out/fuzz_records/$2"
}
record_seed 0 state "$demo/state.dat"
# A slot holds one printed number, as each line of state.dat does.
record_seed 1 slot <(head -n 1 "$demo/state.dat")
record_seed 2 cgmode "$demo/cgmode.dat"
record_seed 3 endlist "$demo/endlist.dat"
record_seed 4 scenelist "$demo/Scenelist.dat"
record_seed 5 list "$demo/list.dat"
record_seed 6 animelist "$demo/animelist.dat"

# ---- fuzz_mci: the commands the player sends for the demo's music ----
# An empty line lets a quarter of a second of sound play; %GAME% is the game folder.
mci_seed() { # name, lines as arguments
    local name=$1
    shift
    printf '%s\n' "$@" >"$out/fuzz_mci/$name"
}
mci_seed music_loop 'Open "%GAME%\midi\01.mid" alias MIDI1' 'play MIDI1 from 0' \
    'status MIDI1 mode' '' '' '' '' '' 'status MIDI1 mode' 'play MIDI1 from 0' \
    'Stop MIDI1' 'Close MIDI1' 'Close all'
mci_seed music_once 'open midi\01.MID alias midi1 shareable wait' 'status midi1 length' \
    'play midi1' '' 'stop midi1' 'play midi1' 'status MIDI1 mode' 'close all'
mci_seed music_typed 'open "midi\01.mid" type sequencer alias BGM' 'play bgm from 500 notify' \
    '' 'status bgm mode' 'close bgm'
mci_seed refused 'open midi\bad.mid alias MIDI1' 'play MIDI1' 'status MIDI1 foo' \
    'open "midi\01.mid alias x' 'open midi\01.mid alias m' 'open midi\01.mid alias M' \
    'play m from 99999999' 'close nothing' ''

# ---- fuzz_paths: entry lines, an empty line, then game paths ----
# Entries are the demo folder's own names; the paths are the ones its scenario and the
# player use, in code page 932 as the scenario holds them.
demo_entries() {
    local name
    for name in datafile state.dat cgmode.dat AVI/OP.MPG data/題字.jpg data/NowLoad.jpg \
        data/NewGame.bmp data/smallsize/001.jpg midi/01.MID midi/トキワのテーマ.mid \
        se/Chime.wav voice/v001.wav data/smallsize/; do
        if [[ -e "$demo/$name" ]]; then printf '%s\n' "$name"; fi
    done
}
game_paths() {
    printf '%s\n' 'midi\01.mid' 'se\chime.wav' 'voice\v001.wav' 'avi\op.mpg' \
        '\Data\題字.jpg' '\data\smallsize\001.jpg' '\data\nowload.jpg' 'midi\トキワのテーマ.mid' \
        '\state.dat' '\save1.dat' 'Data\..\state.dat' '\\data\\\\NewGame.BMP' |
        iconv -f UTF-8 -t CP932
}
{ demo_entries; printf '\n'; game_paths; } >"$out/fuzz_paths/demo_utf8_names"
# The same folder copied with code page 932 names.
{
    demo_entries | iconv -f UTF-8 -t CP932
    printf '\n'
    game_paths
} >"$out/fuzz_paths/demo_cp932_names"

# ---- fuzz_midi: the demo's pieces, and one wrapped in a RIFF "RMID" file ----
for piece in "$demo"/midi/*; do
    name=$(basename "$piece")
    [[ $name =~ ^[A-Za-z0-9._-]+$ ]] || name=title_theme.mid # an ASCII name in the corpus
    cp "$piece" "$out/fuzz_midi/$name"
done
le32() { # value: four bytes, least significant first
    printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"
    printf "\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"
}
piece="$demo/midi/01.MID"
size=$(stat -c %s "$piece")
{
    printf 'RIFF'; le32 $((size + 12)); printf 'RMIDdata'; le32 "$size"; cat "$piece"
} >"$out/fuzz_midi/01_wrapped.rmi"

for target in "${targets[@]}"; do
    echo "$out/$target: $(find "$out/$target" -type f | wc -l) files"
done
