/*
 * Parses a Standard MIDI File, bare or wrapped in a RIFF RMID container, into the timing that
 * converts between ticks and milliseconds, and into the bank/program presets its channels select.
 * ByteReader is a bounds-checked cursor. walkTrack reads one MTrk chunk's events, collecting tempo
 * changes and, on request, channel messages. readStandardMidi checks the header, walks every track
 * and sorts the merged tempo map by tick. The tick/ms conversions walk that map one segment at a
 * time, starting from 500000 µs per quarter before the first change.
 */
#include "platform/mci/midi_length.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Microseconds per quarter note; it holds from tick 0 until the first tempo change.
constexpr std::int64_t defaultTempo = 500000; // 120 quarter notes a minute

// A cursor over bytes that never reads past their end: once a read fails, every later
// read fails too and `ok` stays false.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes(bytes) {}

    bool ok = true;

    // Never underflows, because take only moves pos when count fits in what is left.
    std::size_t left() const { return bytes.size() - pos; }
    bool atEnd() const { return pos >= bytes.size(); }

    std::uint8_t peek() const { return atEnd() ? 0 : std::uint8_t(bytes[pos]); }

    // A failed read yields 0 and leaves ok false, so callers check ok once after a run of reads.
    std::uint32_t byte() { return take(1) ? std::uint8_t(bytes[pos - 1]) : 0; }

    // Most significant byte first: 00 00 00 06 gives 6. A short read shifts in zeros and clears
    // ok.
    std::uint32_t bigEndian(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | byte();
        return value;
    }

    std::uint32_t littleEndian32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= byte() << (8 * i);
        return value;
    }

    // A MIDI variable-length quantity: at most four bytes, seven bits each.
    std::uint32_t varLength()
    {
        std::uint32_t value = 0;
        // Example: 0x81 0x00 gives 1<<7 | 0 = 128. If a fourth byte still has its high bit set,
        // the value is malformed.
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        ok = false;
        return 0;
    }

    std::string_view text(std::size_t count)
    {
        // Returns an empty view when fewer than count bytes remain, and ok turns false.
        return take(count) ? bytes.substr(pos - count, count) : std::string_view();
    }

    bool skip(std::size_t count) { return take(count); }

private:
    bool take(std::size_t count)
    {
        if (!ok || count > left()) {
            ok = false;
            return false;
        }
        pos += count;
        return true;
    }

    std::string_view bytes;
    std::size_t pos = 0;
};

// The data bytes that follow a channel message's status byte.
int channelDataBytes(std::uint32_t status)
{
    const std::uint32_t kind = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
    // message carries two.
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Meta event: records a tempo change; says whether it ends the track.
bool readMetaEvent(ByteReader& in, std::int64_t tick, std::vector<MidiTempoChange>& tempos)
{
    const std::uint32_t type = in.byte();
    // The body is read whatever the type, so the cursor lands on the next event.
    const std::string_view data = in.text(in.varLength());
    // The tempo is a 24-bit big-endian count of µs per quarter: 07 A1 20 gives 500000.
    if (type == 0x51 && data.size() >= 3) {
        const auto at = [&](int i) { return std::int64_t(std::uint8_t(data[i])); };
        tempos.push_back({tick, at(0) << 16 | at(1) << 8 | at(2)});
    }
    return type == 0x2F;
}

// A channel message met on the walk: its tick and its bytes.
struct ChannelMessage {
    std::int64_t tick;
    std::uint32_t status;
    std::uint32_t data1;
    std::uint32_t data2;
};

// Walks one track's events; returns the tick where it ends (its end-of-track event, or
// the end of its data), or nothing when an event is malformed or cut short. Channel
// messages are collected when `messages` is given.
std::optional<std::int64_t> walkTrack(std::string_view data,
                                      std::vector<MidiTempoChange>& tempos,
                                      std::vector<ChannelMessage>* messages = nullptr)
{
    ByteReader in(data);
    std::int64_t tick = 0;
    // Running status: 0 means no channel status to reuse.
    std::uint32_t running = 0;
    while (in.ok && !in.atEnd()) {
        // Each event starts with its delta time, added before the status is looked at.
        tick += in.varLength();
        // Only peeked, so that a data byte under running status stays to be read as data1.
        std::uint32_t status = in.peek();
        if (status & 0x80)
            in.byte();
        else if (running != 0)
            status = running;
        else
            return std::nullopt; // data byte with no status to run on
        if (status == 0xFF) {
            running = 0;
            if (readMetaEvent(in, tick, tempos))
                return in.ok ? std::optional(tick) : std::nullopt;
        } else if (status == 0xF0 || status == 0xF7) {
            // System exclusive cancels running status, as meta events do.
            running = 0;
            in.skip(in.varLength());
        } else if (status >= 0xF0) {
            return std::nullopt; // system messages have no place in a file
        } else {
            running = status;
            const std::uint32_t data1 = in.byte();
            const std::uint32_t data2 = channelDataBytes(status) == 2 ? in.byte() : 0;
            // A message cut short by the end of the data is not collected.
            if (messages && in.ok)
                messages->push_back({tick, status, data1, data2});
        }
    }
    // A track without an end-of-track event ends at the tick of its last event.
    return in.ok ? std::optional(tick) : std::nullopt;
}

// The header's division: ticks per quarter note, or SMPTE frames and ticks per frame.
bool readDivision(std::uint32_t division, MidiTiming& timing)
{
    // Bit 15 clear: ticks per quarter note; a division of 0 is rejected.
    if (!(division & 0x8000)) {
        timing.ticksPerQuarter = int(division);
        return division != 0;
    }
    // The high byte is minus the frame rate in two's complement: 0xE8 gives 256-232 = 24 frames,
    // and with 40 ticks per frame that is 960 ticks a second.
    const int frames = 256 - int(division >> 8);
    const int ticksPerFrame = int(division & 0xFF);
    if (ticksPerFrame == 0)
        return false;
    // "29" stands for 29.97 drop-frame time code.
    timing.smpteTicksPerSecond = (frames == 29 ? 29.97 : double(frames)) * ticksPerFrame;
    return true;
}

std::optional<MidiTiming> readStandardMidi(std::string_view bytes,
                                           std::vector<ChannelMessage>* messages = nullptr)
{
    ByteReader in(bytes);
    if (in.text(4) != "MThd")
        return std::nullopt;
    const std::uint32_t headerLength = in.bigEndian(4);
    // A header shorter than 6 bytes cannot hold format, track count and division. Any extra bytes
    // are skipped below.
    if (!in.ok || headerLength < 6)
        return std::nullopt;
    in.bigEndian(2); // format: every format is timed the same way here
    const std::uint32_t trackCount = in.bigEndian(2);
    MidiTiming timing;
    if (!readDivision(in.bigEndian(2), timing) || !in.skip(headerLength - 6))
        return std::nullopt;
    // found counts only MTrk chunks. If the data runs out before trackCount of them are found, the
    // read fails and nothing is returned.
    for (std::uint32_t found = 0; found < trackCount;) {
        const std::string_view id = in.text(4);
        const std::string_view data = in.text(in.bigEndian(4));
        if (!in.ok)
            return std::nullopt;
        if (id != "MTrk")
            continue; // chunks of unknown kinds are skipped, as the format asks
        const std::optional<std::int64_t> end = walkTrack(data, timing.tempoChanges, messages);
        if (!end)
            return std::nullopt;
        // The piece lasts as long as its longest track.
        timing.totalTicks = std::max(timing.totalTicks, *end);
        ++found;
    }
    // Stable, so tempo changes on the same tick keep track order; microsAtTick applies them in
    // turn, and the last one wins.
    std::stable_sort(timing.tempoChanges.begin(), timing.tempoChanges.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    return timing;
}

double microsAtTick(const MidiTiming& timing, std::int64_t tick)
{
    if (timing.ticksPerQuarter == 0)
        return double(tick) * 1e6 / timing.smpteTicksPerSecond;
    double micros = 0;
    std::int64_t from = 0;
    std::int64_t tempo = defaultTempo;
    for (const MidiTempoChange& change : timing.tempoChanges) {
        // A change at or after the tick does not affect the time up to it.
        if (change.tick >= tick)
            break;
        // Example: 480 ticks per quarter at the default tempo, with a change at tick 960, adds
        // 960*500000/480 = 1000000 µs.
        micros += double(change.tick - from) * double(tempo) / timing.ticksPerQuarter;
        from = change.tick;
        tempo = change.microsPerQuarter;
    }
    return micros + double(tick - from) * double(tempo) / timing.ticksPerQuarter;
}

std::int64_t roundedMs(double micros)
{
    const double ms = std::round(micros / 1000);
    // Capped at half the int64 maximum, because converting an out-of-range double to an integer is
    // undefined.
    constexpr double limit = double(std::numeric_limits<std::int64_t>::max() / 2);
    return ms >= limit ? std::int64_t(limit) : std::int64_t(ms);
}

std::int64_t ticksFor(double micros, std::int64_t tempo, int ticksPerQuarter)
{
    // Rounds up to the first tick at or after the time; the 1e-9 stops floating error from pushing
    // an exact tick up by one. Example: 1000000 µs at tempo 500000 and 480 ticks per quarter gives
    // 960.
    return std::int64_t(std::ceil(micros * ticksPerQuarter / double(tempo) - 1e-9));
}

} // namespace

std::int64_t MidiTiming::msAtTick(std::int64_t tick) const
{
    return roundedMs(microsAtTick(*this, tick));
}

std::int64_t MidiTiming::tickAtMs(std::int64_t ms) const
{
    const double target = double(ms) * 1000;
    if (ms <= 0)
        return 0;
    if (ticksPerQuarter == 0)
        return std::min(totalTicks, std::int64_t(std::ceil(target * smpteTicksPerSecond / 1e6)));
    double micros = 0;
    std::int64_t from = 0;
    std::int64_t tempo = defaultTempo;
    for (const MidiTempoChange& change : tempoChanges) {
        const double span = double(change.tick - from) * double(tempo) / ticksPerQuarter;
        // A segment whose tempo is not positive is passed over, even if it would reach the target.
        if (tempo > 0 && micros + span >= target)
            return from + ticksFor(target - micros, tempo, ticksPerQuarter);
        micros += span;
        from = change.tick;
        tempo = change.microsPerQuarter;
    }
    if (tempo <= 0)
        return totalTicks;
    // Times past the end clamp to the last tick.
    return std::min(totalTicks, from + ticksFor(target - micros, tempo, ticksPerQuarter));
}

std::string_view standardMidiData(std::string_view bytes)
{
    ByteReader in(bytes);
    // Not RIFF: taken as a bare Standard MIDI File.
    if (in.text(4) != "RIFF")
        return bytes;
    // The RIFF size is ignored; chunks are walked until the bytes run out.
    in.littleEndian32();
    if (in.text(4) != "RMID")
        return bytes;
    while (in.ok && !in.atEnd()) {
        const std::string_view id = in.text(4);
        const std::uint32_t size = in.littleEndian32();
        if (!in.ok)
            break;
        if (id == "data")
            return in.text(std::min<std::size_t>(size, in.left()));
        // RIFF chunks are padded to an even length, so an odd size skips one more byte.
        in.skip(std::min<std::size_t>(std::size_t(size) + (size & 1), in.left()));
    }
    // An RMID with no data chunk gives an empty view, which fails the "MThd" check.
    return {};
}

std::optional<MidiTiming> readMidiTiming(std::string_view bytes)
{
    return readStandardMidi(standardMidiData(bytes));
}

std::vector<MidiPreset> readMidiPresets(std::string_view bytes)
{
    std::vector<ChannelMessage> messages;
    if (!readStandardMidi(standardMidiData(bytes), &messages))
        return {};
    // Tracks are walked one after the other; the channels hear their messages in time.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    constexpr int drumChannel = 9;
    // The bank per channel starts at 0. Only bank select MSB (controller 0) is tracked, and it
    // takes effect at that channel's next program change.
    std::array<int, 16> bank{};
    std::vector<MidiPreset> presets;
    for (const ChannelMessage& message : messages) {
        const int channel = int(message.status & 0x0F);
        const std::uint32_t kind = message.status & 0xF0;
        if (kind == 0xB0 && message.data1 == 0)
            bank[std::size_t(channel)] = int(message.data2);
        if (kind != 0xC0)
            continue;
        // Channel index 9 is flagged as the drum channel.
        const MidiPreset preset{bank[std::size_t(channel)], int(message.data1),
                                channel == drumChannel};
        // Each distinct preset is kept once, in the order it first appears.
        if (std::find(presets.begin(), presets.end(), preset) == presets.end())
            presets.push_back(preset);
    }
    return presets;
}

std::optional<std::int64_t> midiLengthMs(std::string_view bytes)
{
    const std::optional<MidiTiming> timing = readMidiTiming(bytes);
    // A file that cannot be parsed has no length.
    if (!timing)
        return std::nullopt;
    return timing->lengthMs();
}

} // namespace platform
