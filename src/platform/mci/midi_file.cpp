#include "platform/mci/midi_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr std::int64_t defaultTempo = 500000; // 120 quarter notes a minute

// A cursor over bytes that never reads past their end: once a read fails, every later
// read fails too and `ok` stays false.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes(bytes) {}

    bool ok = true;

    std::size_t left() const { return bytes.size() - pos; }
    bool atEnd() const { return pos >= bytes.size(); }

    std::uint8_t peek() const { return atEnd() ? 0 : std::uint8_t(bytes[pos]); }

    std::uint32_t byte() { return take(1) ? std::uint8_t(bytes[pos - 1]) : 0; }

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
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Meta event: records a tempo change; says whether it ends the track.
bool readMetaEvent(ByteReader& in, std::int64_t tick, std::vector<MidiTempoChange>& tempos)
{
    const std::uint32_t type = in.byte();
    const std::string_view data = in.text(in.varLength());
    if (type == 0x51 && data.size() >= 3) {
        const auto at = [&](int i) { return std::int64_t(std::uint8_t(data[i])); };
        tempos.push_back({tick, at(0) << 16 | at(1) << 8 | at(2)});
    }
    return type == 0x2F;
}

// What a walk collects besides the timing: the events to send, and their sysex bytes.
struct EventList {
    std::vector<MidiEvent> events;
    std::string sysexBytes;
};

void addSysex(EventList& out, std::int64_t tick, std::string_view data)
{
    if (!data.empty() && std::uint8_t(data.back()) == 0xF7)
        data.remove_suffix(1);
    if (data.empty() || out.sysexBytes.size() + data.size() > UINT32_MAX)
        return;
    MidiEvent event;
    event.tick = tick;
    event.status = 0xF0;
    event.sysexAt = std::uint32_t(out.sysexBytes.size());
    event.sysexLength = std::uint32_t(data.size());
    out.sysexBytes += data;
    out.events.push_back(event);
}

// Walks one track's events; returns the tick where it ends (its end-of-track event, or
// the end of its data), or nothing when an event is malformed or cut short. A track cut
// off by the end of the file (`cutShort`) ends instead at its last whole event. Events to
// send are collected when `out` is given.
std::optional<std::int64_t> walkTrack(std::string_view data, bool cutShort,
                                      std::vector<MidiTempoChange>& tempos,
                                      EventList* out = nullptr)
{
    ByteReader in(data);
    std::int64_t tick = 0;
    std::int64_t wholeUpTo = 0; // the tick of the last whole event
    std::uint32_t running = 0;
    // An event broken off: the end of a cut track, a fault in a whole one.
    const auto brokenOff = [&]() { return cutShort ? std::optional(wholeUpTo) : std::nullopt; };
    while (in.ok && !in.atEnd()) {
        tick += in.varLength();
        if (!in.ok || in.atEnd())
            return brokenOff();
        std::uint32_t status = in.peek();
        if (status & 0x80)
            in.byte();
        else if (running != 0)
            status = running;
        else
            return std::nullopt; // data byte with no status to run on
        // Running status carries on across meta and system-exclusive events, as players of
        // the era let it (the format cancels it there, so no file that keeps it is read
        // differently).
        if (status == 0xFF) {
            if (readMetaEvent(in, tick, tempos) && in.ok)
                return tick;
        } else if (status == 0xF0 || status == 0xF7) {
            const std::string_view bytes = in.text(in.varLength());
            if (in.ok && out && status == 0xF0)
                addSysex(*out, tick, bytes);
        } else if (status >= 0xF0) {
            return std::nullopt; // system messages have no place in a file
        } else {
            running = status;
            const std::uint32_t data1 = in.byte();
            const std::uint32_t data2 = channelDataBytes(status) == 2 ? in.byte() : 0;
            if (out && in.ok) {
                MidiEvent event;
                event.tick = tick;
                event.status = std::uint8_t(status);
                event.data1 = std::uint8_t(data1 & 0x7F);
                event.data2 = std::uint8_t(data2 & 0x7F);
                out->events.push_back(event);
            }
        }
        if (in.ok)
            wholeUpTo = tick;
    }
    return in.ok ? std::optional(tick) : brokenOff();
}

// The header's division: ticks per quarter note, or SMPTE frames and ticks per frame.
bool readDivision(std::uint32_t division, MidiTiming& timing)
{
    if (!(division & 0x8000)) {
        timing.ticksPerQuarter = int(division);
        return division != 0;
    }
    const int frames = 256 - int(division >> 8);
    const int ticksPerFrame = int(division & 0xFF);
    if (ticksPerFrame == 0)
        return false;
    // "29" stands for 29.97 drop-frame time code.
    timing.smpteTicksPerSecond = (frames == 29 ? 29.97 : double(frames)) * ticksPerFrame;
    return true;
}

std::optional<MidiTiming> readStandardMidi(std::string_view bytes, EventList* out = nullptr)
{
    ByteReader in(bytes);
    if (in.text(4) != "MThd")
        return std::nullopt;
    const std::uint32_t headerLength = in.bigEndian(4);
    if (!in.ok || headerLength < 6)
        return std::nullopt;
    in.bigEndian(2); // format: every format is timed the same way here
    const std::uint32_t trackCount = in.bigEndian(2);
    MidiTiming timing;
    if (!readDivision(in.bigEndian(2), timing) || !in.skip(headerLength - 6))
        return std::nullopt;
    std::uint32_t found = 0;
    while (found < trackCount) {
        const std::string_view id = in.text(4);
        const std::uint32_t length = in.bigEndian(4);
        if (!in.ok)
            break; // the file ends before the tracks its header promises
        const bool cutShort = length > in.left();
        const std::string_view data = in.text(std::min<std::size_t>(length, in.left()));
        if (id != "MTrk")
            continue; // chunks of unknown kinds are skipped, as the format asks
        const std::optional<std::int64_t> end = walkTrack(data, cutShort, timing.tempoChanges, out);
        if (!end)
            return std::nullopt;
        timing.totalTicks = std::max(timing.totalTicks, *end);
        ++found;
    }
    if (found == 0 && trackCount > 0)
        return std::nullopt;
    std::stable_sort(timing.tempoChanges.begin(), timing.tempoChanges.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    if (out) {
        std::stable_sort(out->events.begin(), out->events.end(),
                         [](const auto& a, const auto& b) { return a.tick < b.tick; });
    }
    return timing;
}

// Microseconds from the start at ticks asked in ascending order, the tempo map walked
// once for all of them.
class TempoWalk {
public:
    explicit TempoWalk(const MidiTiming& timing) : timing(timing) {}

    double microsAt(std::int64_t tick)
    {
        if (timing.ticksPerQuarter == 0)
            return double(tick) * 1e6 / timing.smpteTicksPerSecond;
        const auto& changes = timing.tempoChanges;
        while (next < changes.size() && changes[next].tick < tick) {
            micros += double(changes[next].tick - from) * double(tempo) / timing.ticksPerQuarter;
            from = changes[next].tick;
            tempo = changes[next].microsPerQuarter;
            ++next;
        }
        return micros + double(tick - from) * double(tempo) / timing.ticksPerQuarter;
    }

private:
    const MidiTiming& timing;
    std::size_t next = 0;
    double micros = 0;
    std::int64_t from = 0;
    std::int64_t tempo = defaultTempo;
};

// A count of time units rounded to the nearest, held below the end of the integer range.
std::int64_t roundedCount(double units)
{
    const double count = std::round(units);
    constexpr double limit = double(std::numeric_limits<std::int64_t>::max() / 2);
    return count >= limit ? std::int64_t(limit) : std::int64_t(count);
}

std::int64_t frameAt(double micros, int sampleRate)
{
    return roundedCount(micros * sampleRate / 1e6);
}

double microsAtTick(const MidiTiming& timing, std::int64_t tick)
{
    return TempoWalk(timing).microsAt(tick);
}

std::int64_t ticksFor(double micros, std::int64_t tempo, int ticksPerQuarter)
{
    return std::int64_t(std::ceil(micros * ticksPerQuarter / double(tempo) - 1e-9));
}

} // namespace

std::int64_t MidiTiming::msAtTick(std::int64_t tick) const
{
    return roundedCount(microsAtTick(*this, tick) / 1000);
}

std::int64_t MidiTiming::frameAtTick(std::int64_t tick, int sampleRate) const
{
    return frameAt(microsAtTick(*this, tick), sampleRate);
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
        if (tempo > 0 && micros + span >= target)
            return from + ticksFor(target - micros, tempo, ticksPerQuarter);
        micros += span;
        from = change.tick;
        tempo = change.microsPerQuarter;
    }
    if (tempo <= 0)
        return totalTicks;
    return std::min(totalTicks, from + ticksFor(target - micros, tempo, ticksPerQuarter));
}

std::string_view standardMidiData(std::string_view bytes)
{
    ByteReader in(bytes);
    if (in.text(4) != "RIFF")
        return bytes;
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
        in.skip(std::min<std::size_t>(std::size_t(size) + (size & 1), in.left()));
    }
    return {};
}

std::optional<MidiTiming> readMidiTiming(std::string_view bytes)
{
    return readStandardMidi(standardMidiData(bytes));
}

std::vector<MidiPreset> readMidiPresets(std::string_view bytes)
{
    EventList list;
    if (!readStandardMidi(standardMidiData(bytes), &list))
        return {};
    constexpr int drumChannel = 9;
    std::array<int, 16> bank{};
    std::vector<MidiPreset> presets;
    for (const MidiEvent& event : list.events) {
        const int channel = event.status & 0x0F;
        const int kind = event.status & 0xF0;
        if (kind == 0xB0 && event.data1 == 0)
            bank[std::size_t(channel)] = event.data2;
        if (kind != 0xC0)
            continue;
        const MidiPreset preset{bank[std::size_t(channel)], event.data1, channel == drumChannel};
        if (std::find(presets.begin(), presets.end(), preset) == presets.end())
            presets.push_back(preset);
    }
    return presets;
}

std::optional<MidiSong> readMidiSong(std::string_view bytes, int sampleRate)
{
    EventList list;
    std::optional<MidiTiming> timing = readStandardMidi(standardMidiData(bytes), &list);
    if (!timing)
        return std::nullopt;
    MidiSong song{std::move(*timing), std::move(list.events), std::move(list.sysexBytes), 0};
    TempoWalk walk(song.timing);
    for (MidiEvent& event : song.events)
        event.frame = frameAt(walk.microsAt(event.tick), sampleRate);
    song.endFrame = frameAt(walk.microsAt(song.timing.totalTicks), sampleRate);
    return song;
}

std::optional<std::int64_t> midiLengthMs(std::string_view bytes)
{
    const std::optional<MidiTiming> timing = readMidiTiming(bytes);
    if (!timing)
        return std::nullopt;
    return timing->lengthMs();
}

} // namespace platform
