#!/usr/bin/python3
"""Writes the demo game's three original pieces of music as General MIDI files.

    midi/トキワのテーマ.mid  the title theme: piano, strings, bass; F major, about 24 s
    midi/01.MID             a calm scene piece: flute over harp; C major, about 21 s
    midi/02.mid             a lively piece: marimba, pizzicato, bass, drums; G major, about 15 s

Every piece is written note by note below. Each file is format 1 with a conductor track
(name, time and key signatures, a tempo and a later tempo change) and one track per
instrument. All tracks end on the same tick, which is where the last note ends, so the
pieces loop without a gap. Run with /usr/bin/python3 (it has the mido module); the
output folder is midi/ beside this script unless another is given.
"""
import os
import sys

import mido

TICKS = 480  # ticks per quarter note


def bars_to_ticks(bars, beats_per_bar=4):
    return int(bars * beats_per_bar * TICKS)


def melody(start_bar, bars, velocity):
    """Turns bars of (pitch, beats) pairs into (start, length, pitch, velocity) notes.

    A pitch of None is a rest. Each bar must add up to four beats."""
    notes = []
    tick = bars_to_ticks(start_bar)
    for number, bar in enumerate(bars):
        beats = sum(length for _, length in bar)
        if abs(beats - 4) > 1e-9:
            raise ValueError(f"bar {start_bar + number + 1} has {beats} beats, not 4")
        for pitch, length in bar:
            ticks = int(round(length * TICKS))
            if pitch is not None:
                notes.append((tick, ticks, pitch, velocity))
            tick += ticks
    return notes


def chords(bars, velocity):
    """Turns a list of (chord pitches, beats) pairs, played one after another from bar 1,
    into held notes."""
    notes = []
    tick = 0
    for pitches, length in bars:
        ticks = int(round(length * TICKS))
        for pitch in pitches:
            notes.append((tick, ticks, pitch, velocity))
        tick += ticks
    return notes


def instrument_track(name, channel, program, notes, end, volume=100, reverb=40, pan=64):
    """One track: its name, program and controllers at tick 0, then the notes.

    Note-offs come before note-ons on the same tick; the end of the track is at `end`."""
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("track_name", name=name, time=0))
    if channel != 9:
        track.append(mido.Message("program_change", channel=channel, program=program, time=0))
    track.append(mido.Message("control_change", channel=channel, control=7, value=volume, time=0))
    track.append(mido.Message("control_change", channel=channel, control=10, value=pan, time=0))
    track.append(mido.Message("control_change", channel=channel, control=91, value=reverb, time=0))
    events = []
    for start, length, pitch, velocity in notes:
        if start + length > end:
            raise ValueError(f"{name}: a note ends at {start + length}, after the end {end}")
        events.append((start, 1, pitch, velocity))
        events.append((start + length, 0, pitch, 0))
    events.sort()
    now = 0
    for tick, is_on, pitch, velocity in events:
        kind = "note_on" if is_on else "note_off"
        track.append(mido.Message(kind, channel=channel, note=pitch, velocity=velocity,
                                  time=tick - now))
        now = tick
    track.append(mido.MetaMessage("end_of_track", time=end - now))
    return track


def conductor_track(title, key, tempos, end):
    """The first track: the title, 4/4, the key and the tempo changes as (tick, bpm)."""
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("track_name", name=title, time=0))
    track.append(mido.MetaMessage("time_signature", numerator=4, denominator=4,
                                  clocks_per_click=24, notated_32nd_notes_per_beat=8, time=0))
    track.append(mido.MetaMessage("key_signature", key=key, time=0))
    now = 0
    for tick, bpm in tempos:
        track.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(bpm), time=tick - now))
        now = tick
    track.append(mido.MetaMessage("end_of_track", time=end - now))
    return track


def save(path, title, key, tempos, end, tracks):
    song = mido.MidiFile(type=1, ticks_per_beat=TICKS)
    song.tracks.append(conductor_track(title, key, tempos, end))
    song.tracks.extend(tracks)
    song.save(path)


# Note numbers used below, middle C = C4 = 60.
G1, A1, B1 = 31, 33, 35
C2, D2, E2, F2, G2, A2, Bb2, B2 = 36, 38, 40, 41, 43, 45, 46, 47
C3, D3, E3, F3, Fs3, G3, A3, Bb3, B3 = 48, 50, 52, 53, 54, 55, 57, 58, 59
C4, D4, E4, F4, Fs4, G4, A4, Bb4, B4 = 60, 62, 64, 65, 66, 67, 69, 70, 71
C5, D5, E5, F5, Fs5, G5, A5, Bb5, B5 = 72, 74, 76, 77, 78, 79, 81, 82, 83
C6, D6, E6 = 84, 86, 88


def title_theme(path):
    """トキワのテーマ: ten bars in F major at 100 beats a minute, easing to 92 for the
    last two bars. Chords: F Am Bb C | F Dm Gm C | Bb C | F."""
    end = bars_to_ticks(10)
    tune = melody(0, [
        [(A4, 1), (C5, 1), (F5, 1.5), (E5, 0.5)],            # F
        [(E5, 1.5), (D5, 0.5), (C5, 2)],                     # Am
        [(D5, 1), (F5, 1), (D5, 1), (Bb4, 1)],               # Bb
        [(C5, 2), (G4, 1), (A4, 0.5), (Bb4, 0.5)],           # C
        [(A4, 1), (C5, 1), (F5, 1), (G5, 1)],                # F
        [(A5, 1.5), (G5, 0.5), (F5, 1), (D5, 1)],            # Dm
        [(Bb4, 1), (D5, 1), (G5, 1.5), (F5, 0.5)],           # Gm
        [(E5, 2), (C5, 1), (E5, 1)],                         # C
        [(D5, 1), (F5, 1), (E5, 1), (G5, 1)],                # Bb, C
        [(F5, 4)],                                           # F
    ], 84)
    # The piano's left hand: soft broken chords, one note per beat.
    left = melody(0, [
        [(F3, 1), (C4, 1), (A3, 1), (C4, 1)],
        [(E3, 1), (C4, 1), (A3, 1), (C4, 1)],
        [(F3, 1), (D4, 1), (Bb3, 1), (D4, 1)],
        [(E3, 1), (C4, 1), (G3, 1), (C4, 1)],
        [(F3, 1), (C4, 1), (A3, 1), (C4, 1)],
        [(F3, 1), (D4, 1), (A3, 1), (D4, 1)],
        [(G3, 1), (D4, 1), (Bb3, 1), (D4, 1)],
        [(E3, 1), (C4, 1), (G3, 1), (C4, 1)],
        [(F3, 1), (D4, 1), (E3, 1), (C4, 1)],
        [(F3, 1), (C4, 1), (A3, 2)],
    ], 52)
    pad = chords([
        ((F3, A3, C4), 4), ((E3, A3, C4), 4), ((F3, Bb3, D4), 4), ((E3, G3, C4), 4),
        ((F3, A3, C4), 4), ((F3, A3, D4), 4), ((G3, Bb3, D4), 4), ((E3, G3, C4), 4),
        ((F3, Bb3, D4), 2), ((E3, G3, C4), 2), ((F3, A3, C4), 4),
    ], 46)
    bass = melody(0, [
        [(F2, 2), (C3, 2)],
        [(A2, 2), (E2, 2)],
        [(Bb2, 2), (F2, 2)],
        [(C2, 2), (G2, 2)],
        [(F2, 2), (C3, 2)],
        [(D2, 2), (A2, 2)],
        [(G2, 2), (D2, 2)],
        [(C2, 2), (G2, 2)],
        [(Bb2, 2), (C3, 2)],
        [(F2, 4)],
    ], 70)
    save(path, "Tokiwa no Theme", "F", [(0, 100), (bars_to_ticks(8), 92)], end, [
        instrument_track("Piano", 0, 0, tune + left, end, volume=104, pan=58),
        instrument_track("Strings", 1, 48, pad, end, volume=78, reverb=70, pan=74),
        instrument_track("Bass", 2, 32, bass, end, volume=92, reverb=20),
    ])


def scene_piece(path):
    """01: six bars in C major at 72 beats a minute, slowing to 64 in the last bar.
    A flute over harp arpeggios. Chords: C Am F G F C."""
    end = bars_to_ticks(6)
    tune = melody(0, [
        [(E5, 2), (G5, 1), (E5, 1)],                         # C
        [(C5, 3), (A4, 1)],                                  # Am
        [(F5, 2), (A5, 1), (G5, 1)],                         # F
        [(D5, 3), (B4, 1)],                                  # G
        [(C5, 1), (D5, 1), (F5, 1), (E5, 1)],                # F
        [(C5, 4)],                                           # C
    ], 72)
    up_and_down = (0, 1, 2, 3, 4, 3, 2, 1)
    harp_chords = [
        (C3, G3, C4, E4, G4), (A2, E3, A3, C4, E4), (F2, C3, F3, A3, C4),
        (G2, D3, G3, B3, D4), (F2, C3, F3, A3, C4),
    ]
    harp = melody(0, [[(chord[i], 0.5) for i in up_and_down] for chord in harp_chords]
                  + [[(C3, 0.5), (G3, 0.5), (C4, 0.5), (E4, 0.5), (G4, 2)]], 58)
    save(path, "Scene 01", "C", [(0, 72), (bars_to_ticks(5), 64)], end, [
        instrument_track("Flute", 0, 73, tune, end, volume=96, reverb=70, pan=70),
        instrument_track("Harp", 1, 46, harp, end, volume=88, reverb=60, pan=54),
    ])


def lively_piece(path):
    """02: eight bars in G major at 128 beats a minute, pushing to 132 in the second half.
    Marimba tune, pizzicato strings on the off-beats, bass and a light drum kit.
    Chords: G Em C D | G Em C-D G."""
    end = bars_to_ticks(8)
    first = [(G5, 0.5), (B5, 0.5), (D6, 0.5), (B5, 0.5), (A5, 1), (G5, 1)]      # G
    tune = melody(0, [
        first,
        [(E5, 0.5), (G5, 0.5), (B5, 0.5), (G5, 0.5), (Fs5, 1), (E5, 1)],         # Em
        [(C5, 0.5), (E5, 0.5), (G5, 0.5), (E5, 0.5), (A5, 1), (G5, 1)],          # C
        [(Fs5, 0.5), (A5, 0.5), (D6, 1), (C6, 0.5), (B5, 0.5), (A5, 1)],         # D
        first,                                                                   # G
        [(E5, 0.5), (G5, 0.5), (B5, 0.5), (D6, 0.5), (E6, 1), (D6, 1)],          # Em
        [(C6, 0.5), (B5, 0.5), (A5, 0.5), (G5, 0.5), (Fs5, 0.5), (G5, 0.5), (A5, 1)],  # C, D
        [(B5, 0.5), (A5, 0.5), (G5, 3)],                                         # G
    ], 90)
    harmony = [
        ((G3, B3, D4),), ((G3, B3, E4),), ((G3, C4, E4),), ((Fs3, A3, D4),),
        ((G3, B3, D4),), ((G3, B3, E4),), ((G3, C4, E4), (Fs3, A3, D4)), ((G3, B3, D4),),
    ]
    pizz = []
    for bar, shapes in enumerate(harmony):
        for beat in (1, 3):
            shape = shapes[0] if len(shapes) == 1 or beat < 2 else shapes[1]
            for pitch in shape:
                pizz.append((bars_to_ticks(bar) + beat * TICKS, TICKS // 2, pitch, 64))
    bass = melody(0, [
        [(G2, 1), (G2, 1), (D2, 1), (G2, 1)],
        [(E2, 1), (E2, 1), (B1, 1), (E2, 1)],
        [(C2, 1), (C2, 1), (G2, 1), (C2, 1)],
        [(D2, 1), (D2, 1), (A1, 1), (D2, 1)],
        [(G2, 1), (G2, 1), (D2, 1), (G2, 1)],
        [(E2, 1), (E2, 1), (B1, 1), (E2, 1)],
        [(C2, 1), (C2, 1), (D2, 1), (D2, 1)],
        [(G2, 1), (D2, 1), (G1, 2)],
    ], 84)
    kick, snare, hat, crash = 36, 38, 42, 49
    drums = []
    for bar in range(8):
        start = bars_to_ticks(bar)
        for eighth in range(8):
            drums.append((start + eighth * TICKS // 2, TICKS // 4, hat, 52 + 14 * (eighth % 2 == 0)))
        drums.append((start, TICKS // 2, kick, 96))
        drums.append((start + 2 * TICKS, TICKS // 2, kick, 88))
        drums.append((start + TICKS, TICKS // 2, snare, 78))
        drums.append((start + 3 * TICKS, TICKS // 2, snare, 78))
    drums.append((0, TICKS, crash, 80))
    drums.append((bars_to_ticks(4), TICKS, crash, 80))
    save(path, "Scene 02", "G", [(0, 128), (bars_to_ticks(4), 132)], end, [
        instrument_track("Marimba", 0, 12, tune, end, volume=100, reverb=40, pan=60),
        instrument_track("Pizzicato", 1, 45, pizz, end, volume=80, reverb=50, pan=80),
        instrument_track("Bass", 2, 33, bass, end, volume=96, reverb=10),
        instrument_track("Drums", 9, 0, drums, end, volume=80, reverb=30),
    ])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "midi")
    os.makedirs(out, exist_ok=True)
    # Earlier versions wrote the scene piece as 01.mid; only the upper-case name is kept.
    old = os.path.join(out, "01.mid")
    if os.path.exists(old):
        os.remove(old)
    title_theme(os.path.join(out, "トキワのテーマ.mid"))
    scene_piece(os.path.join(out, "01.MID"))
    lively_piece(os.path.join(out, "02.mid"))


if __name__ == "__main__":
    main()
