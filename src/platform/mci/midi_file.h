#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A tempo change in a Standard MIDI File: from `tick` on, a quarter note lasts
// `microsPerQuarter` microseconds.
struct MidiTempoChange {
    std::int64_t tick = 0;
    std::int64_t microsPerQuarter = 500000;
};

// What it takes to turn ticks into time for one MIDI file: its division, every tempo
// change of every track in tick order, and the tick where the longest track ends.
struct MidiTiming {
    int ticksPerQuarter = 0;      // metrical division; 0 when the file counts SMPTE time
    double smpteTicksPerSecond = 0; // SMPTE division (frames per second × ticks per frame)
    std::int64_t totalTicks = 0;
    std::vector<MidiTempoChange> tempoChanges;

    // Milliseconds from the start to `tick` (rounded to the nearest millisecond).
    std::int64_t msAtTick(std::int64_t tick) const;
    // The first tick at or after `ms` milliseconds from the start.
    std::int64_t tickAtMs(std::int64_t ms) const;
    std::int64_t lengthMs() const { return msAtTick(totalTicks); }
    // The sample frame at `sampleRate` where `tick` falls (rounded to the nearest frame).
    std::int64_t frameAtTick(std::int64_t tick, int sampleRate) const;
};

// Reads the timing of a Standard MIDI File (format 0, 1 or 2, running status, tempo meta
// events, metrical or SMPTE division), or of the one inside a RIFF "RMID" file. Returns
// nothing for bytes that are not such a file. Safe on any input: it never reads outside
// `bytes` and its work is bounded by their size.
//
// It reads as the players of the files' era did: a track without its end-of-track event
// ends with its chunk; a track whose chunk runs past the end of the file is read to the
// end of the file, up to its last whole event; a file that ends before the tracks its
// header promises holds the tracks read; bytes after the last track are ignored. A file
// with no track at all to read, or a damaged event inside a track, is refused.
std::optional<MidiTiming> readMidiTiming(std::string_view bytes);

// One event a piece sends to the synthesizer: a channel message, or a system-exclusive
// message (status 0xF0) whose bytes, without the F0 and the closing F7, are
// `sysexLength` bytes at `sysexAt` in its song's `sysexBytes`.
struct MidiEvent {
    std::int64_t tick = 0;
    std::int64_t frame = 0; // the sample frame it falls on, from the tempo map
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint32_t sysexAt = 0;
    std::uint32_t sysexLength = 0;
};

// A piece read whole for playing: its timing, and every track's events merged in the
// order they sound (by tick; at one tick, in the order of the tracks and of the events in
// each), each with the sample frame the tempo map gives it at `sampleRate`. `endFrame` is
// the frame of the last tick.
struct MidiSong {
    MidiTiming timing;
    std::vector<MidiEvent> events;
    std::string sysexBytes;
    std::int64_t endFrame = 0;
};

std::optional<MidiSong> readMidiSong(std::string_view bytes, int sampleRate);

// A preset a piece selects with a program change: the bank last selected on its channel
// (controller 0, 0 until then) and the program, on the drum channel (channel 10) or not.
struct MidiPreset {
    int bank = 0;
    int program = 0;
    bool drums = false;
    bool operator==(const MidiPreset&) const = default;
};

// Every preset the file's program changes select, each once, in the order of its first
// selection; empty for bytes that readMidiTiming refuses.
std::vector<MidiPreset> readMidiPresets(std::string_view bytes);

// The playing time of a MIDI file in milliseconds, walking its tempo map.
std::optional<std::int64_t> midiLengthMs(std::string_view bytes);

// The Standard MIDI File inside a RIFF "RMID" file, or `bytes` themselves otherwise.
std::string_view standardMidiData(std::string_view bytes);

} // namespace platform
