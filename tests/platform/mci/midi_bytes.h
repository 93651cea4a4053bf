#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds Standard MIDI File bytes for the tests, event by event.
namespace miditest {

inline std::string bigEndian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string varLength(std::uint32_t value)
{
    std::string out(1, char(value & 0x7F));
    while (value >>= 7)
        out.insert(out.begin(), char(0x80 | (value & 0x7F)));
    return out;
}

inline std::string chunk(std::string_view id, const std::string& data)
{
    return std::string(id) + bigEndian(std::uint32_t(data.size()), 4) + data;
}

// One track's events. Each call appends an event `delta` ticks after the one before.
class Track {
public:
    Track& raw(std::uint32_t delta, const std::string& bytes)
    {
        events += varLength(delta) + bytes;
        return *this;
    }
    Track& tempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
    {
        return raw(delta, "\xFF\x51\x03" + bigEndian(microsPerQuarter, 3));
    }
    Track& program(std::uint32_t delta, int channel, int program)
    {
        return raw(delta, {char(0xC0 | channel), char(program)});
    }
    Track& noteOn(std::uint32_t delta, int key, int velocity = 100, int channel = 0)
    {
        return raw(delta, {char(0x90 | channel), char(key), char(velocity)});
    }
    Track& noteOff(std::uint32_t delta, int key, int channel = 0)
    {
        return raw(delta, {char(0x80 | channel), char(key), char(0)});
    }
    Track& end(std::uint32_t delta = 0) { return raw(delta, std::string("\xFF\x2F\x00", 3)); }

    std::string bytes() const { return chunk("MTrk", events); }

private:
    std::string events;
};

inline std::string header(int format, int tracks, int division)
{
    return chunk("MThd", bigEndian(std::uint32_t(format), 2) + bigEndian(std::uint32_t(tracks), 2)
                             + bigEndian(std::uint32_t(division), 2));
}

inline std::string midiFile(int format, int division, const std::vector<Track>& tracks)
{
    std::string out = header(format, int(tracks.size()), division);
    for (const Track& track : tracks)
        out += track.bytes();
    return out;
}

// A Standard MIDI File wrapped in RIFF "RMID", after a chunk of another kind.
inline std::string riffMidi(const std::string& smf)
{
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const std::string info = "LIST" + le32(3) + "abc" + '\0'; // odd size, padded
    const std::string data = "data" + le32(std::uint32_t(smf.size())) + smf;
    const std::string body = "RMID" + info + data;
    return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

// A piano piece at 480 ticks a quarter note and 120 quarter notes a minute: `notes`
// quarter notes one after the other, so it lasts notes × 500 ms.
inline std::string pianoPiece(int notes, int firstKey = 60)
{
    Track track;
    track.tempo(0, 500000).program(0, 0, 0);
    for (int i = 0; i < notes; ++i)
        track.noteOn(0, firstKey + 2 * i).noteOff(480, firstKey + 2 * i);
    track.end();
    return midiFile(0, 480, {track});
}

// Tempo changes every 10 ticks, cycling through seven tempos around 150 a minute, at 96
// ticks a quarter note; under them `notes` notes of 50 ticks, one every 100 ticks. The
// quarter note at tick t lasts denseTempoAt(t) microseconds.
inline std::uint32_t denseTempoAt(std::int64_t tick)
{
    return std::uint32_t(400000 + 997 * ((tick / 10) % 7));
}

inline std::string denseTempoPiece(int notes, int key = 60)
{
    Track tempos;
    Track melody;
    for (int tick = 0; tick < notes * 100; tick += 10)
        tempos.tempo(tick == 0 ? 0 : 10, denseTempoAt(tick));
    for (int i = 0; i < notes; ++i)
        melody.noteOn(i == 0 ? 0 : 50, key).noteOff(50, key);
    return midiFile(1, 96, {tempos.end(), melody.end()});
}

// Microseconds from the start of denseTempoPiece to `tick`, summed tick by tick.
inline double denseTempoMicros(std::int64_t tick)
{
    double micros = 0;
    for (std::int64_t t = 0; t < tick; ++t)
        micros += denseTempoAt(t) / 96.0;
    return micros;
}

} // namespace miditest

