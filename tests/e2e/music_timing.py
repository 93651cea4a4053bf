#!/usr/bin/env python3
"""The music's timing as a listener hears it, for the real-window check.

  music_timing.py make FILE   writes a MIDI piece with a tempo change every 10 ticks: a
                              short loud note at its start, a rest, a second note near its
                              end
  music_timing.py check RAW   reads what the player sent to the sound device (SDL's disk
                              driver: 32-bit float stereo at 44100 Hz) and checks that in
                              every pass the second note sounds where the tempo map puts
                              it, and that each pass starts again on the piece's last tick
                              (never early; late by no more than the four buffers the
                              restart through the game's poll may take on a busy machine)
"""
import array
import struct
import sys

RATE = 44100
DIVISION = 96
SECOND_NOTE = 500   # tick
END = 800           # tick


def tempo_at(tick):
    return 400000 + 997 * ((tick // 10) % 7)


def frame_at(tick):
    micros = sum(tempo_at(t) / DIVISION for t in range(tick))
    return round(micros * RATE / 1e6)


def var_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) in tick order"""
    data, last = b"", 0
    for tick, raw in events:
        data += var_length(tick - last) + raw
        last = tick
    return b"MTrk" + struct.pack(">I", len(data)) + data


def make(path):
    tempos = [(t, b"\xFF\x51\x03" + tempo_at(t).to_bytes(3, "big")) for t in range(0, END, 10)]
    tempos.append((END, b"\xFF\x2F\x00"))
    notes = [(0, b"\xC0\x00"), (0, b"\x90\x48\x7F"), (10, b"\x80\x48\x00"),
             (SECOND_NOTE, b"\x90\x48\x7F"), (SECOND_NOTE + 10, b"\x80\x48\x00"),
             (END, b"\xFF\x2F\x00")]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, DIVISION)
    with open(path, "wb") as out:
        out.write(header + track(tempos) + track(notes))


def onsets(samples, quiet_frames=RATE // 4, level=0.02):
    """Frames where the sound rises out of a quarter second under a tenth of `level`
    (where it first passes that tenth), to reach `level` within the next 2000 frames."""
    found, last_sound = [], -quiet_frames
    for frame, value in enumerate(samples):
        if abs(value) <= level / 10:
            continue
        if frame - last_sound >= quiet_frames and \
                max(map(abs, samples[frame:frame + 2000])) > level:
            found.append(frame)
        last_sound = frame
    return found


def check(path):
    raw = array.array("f")
    with open(path, "rb") as source:
        raw.frombytes(source.read())
    left = raw[0::2]
    found = onsets(left)
    second = frame_at(SECOND_NOTE)
    end = frame_at(END)
    # Onsets come in pairs: the first note of a pass, then its second note.
    passes = [found[i] for i in range(0, len(found) - 1, 2)]
    problems = []
    if len(found) < 4:
        problems.append(f"{len(found)} note onsets heard, not two passes' worth")
    for i in range(0, len(found) - 1, 2):
        late = found[i + 1] - found[i] - second
        if not -2 <= late <= 64 + 16:
            problems.append(f"pass {i // 2 + 1}: the second note is {late} frames off its tempo map")
    for a, b in zip(passes, passes[1:]):
        gap = b - a - end
        # Early is wrong by any amount; late by up to four buffers is the game's poll on a
        # busy machine (the in-process tests hold it to one).
        if not -64 <= gap <= 4 * 1024 + 64:
            problems.append(f"a pass lasted {b - a} frames, its tempo map gives {end}")
    if problems:
        print("music timing: " + "; ".join(problems), file=sys.stderr)
        return 1
    print(f"music timing: {len(passes)} passes, second note "
          f"{', '.join(str(found[i + 1] - found[i] - second) for i in range(0, len(found) - 1, 2))} "
          f"frames after its tempo map's frame {second}; passes "
          f"{', '.join(str(b - a) for a, b in zip(passes, passes[1:]))} frames for {end}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    else:
        sys.exit(__doc__)
