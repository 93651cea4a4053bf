#!/usr/bin/env python3
"""A tone to pick out of the player's sound, for the real-window check.

  tone.py make FILE      writes a wave file (16-bit mono, 22050 Hz) of a loud 3 kHz tone
                         lasting a second and a half
  tone.py heard RAW      reads what the player sent to the sound device (SDL's disk driver:
                         32-bit float stereo at 44100 Hz) and exits 0 when the tone sounds
                         in it for at least half a second, 1 when it does not
"""
import array
import math
import struct
import sys

FREQUENCY = 3000
RATE = 44100


def make(path):
    rate = 22050
    samples = array.array("h", (int(20000 * math.sin(2 * math.pi * FREQUENCY * i / rate))
                                for i in range(rate * 3 // 2)))
    data = samples.tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
              struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) +
              b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as out:
        out.write(header + data)


def strength(block, frequency):
    """The Goertzel power of one frequency in a block, relative to the block's energy."""
    k = 2 * math.cos(2 * math.pi * frequency / RATE)
    s1 = s2 = 0.0
    for x in block:
        s1, s2 = x + k * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - k * s1 * s2
    energy = sum(x * x for x in block) * len(block) / 2
    return power / energy if energy > 1e-9 else 0.0


def heard(path):
    samples = array.array("f")
    with open(path, "rb") as raw:
        samples.frombytes(raw.read())
    left = samples[0::2]
    block = RATE // 20
    blocks = 0
    for start in range(0, len(left) - block, block):
        chunk = left[start:start + block]
        if max(abs(x) for x in chunk) > 0.1 and strength(chunk, FREQUENCY) > 0.5:
            blocks += 1
    print(f"tone heard in {blocks} blocks of 50 ms")
    return 0 if blocks >= 10 else 1


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sys.exit(heard(sys.argv[2]))
