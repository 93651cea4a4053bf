// The MIDI reader on raw bytes: it must never read outside them, and what it returns must
// hang together (the length agrees with the timing, ticks and milliseconds map onto each
// other in order, the events to play are in time order inside the piece, each system-
// exclusive message inside its song's bytes).

#include "fuzz_support.h"
#include "platform/mci/midi_file.h"

namespace {

void checkTempoOrder(const platform::MidiTiming& timing)
{
    for (std::size_t i = 1; i < timing.tempoChanges.size(); ++i)
        fuzz::require(timing.tempoChanges[i - 1].tick <= timing.tempoChanges[i].tick,
                      "tempo changes are in tick order");
}

// tickAtMs is asked only for positions inside the piece, as a play from a position is.
void checkPosition(const platform::MidiTiming& timing, std::int64_t ms)
{
    const std::int64_t tick = timing.tickAtMs(ms);
    fuzz::require(tick >= 0 && tick <= timing.totalTicks, "tickAtMs stays inside the piece");
    // The first tick at or after the position: it is not early, and the one before is.
    // One millisecond of slack covers rounding.
    fuzz::require(timing.msAtTick(tick) >= ms - 1, "tickAtMs is not before the position");
    if (tick > 0)
        fuzz::require(timing.msAtTick(tick - 1) <= ms + 1, "tickAtMs is the first such tick");
}

void checkTiming(const platform::MidiTiming& timing, std::int64_t probe)
{
    fuzz::require(timing.totalTicks >= 0, "the piece has no negative length in ticks");
    checkTempoOrder(timing);
    const std::int64_t length = timing.lengthMs();
    fuzz::require(length >= 0, "the piece has no negative length in milliseconds");
    fuzz::require(timing.msAtTick(0) == 0, "the piece starts at 0 ms");
    const std::int64_t half = timing.msAtTick(timing.totalTicks / 2);
    fuzz::require(half >= 0 && half <= length, "time grows with the tick");
    for (std::int64_t ms : {std::int64_t(0), length / 2, length, length == 0 ? 0 : probe % length})
        checkPosition(timing, ms);
}

void checkSong(const platform::MidiSong& song, const platform::MidiTiming& timing)
{
    fuzz::require(song.timing.totalTicks == timing.totalTicks, "the song and the timing agree");
    fuzz::require(song.endFrame >= 0, "the song has no negative length in frames");
    std::int64_t tick = 0;
    std::int64_t frame = 0;
    for (const platform::MidiEvent& event : song.events) {
        fuzz::require(event.tick >= tick && event.frame >= frame, "events are in time order");
        fuzz::require(event.tick <= song.timing.totalTicks && event.frame <= song.endFrame,
                      "events lie inside the piece");
        fuzz::require(event.status >= 0x80, "every event has its status");
        if (event.status == 0xF0)
            fuzz::require(std::size_t(event.sysexAt) + event.sysexLength <= song.sysexBytes.size(),
                          "system-exclusive bytes lie inside the song");
        tick = event.tick;
        frame = event.frame;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view inner = platform::standardMidiData(bytes);
    fuzz::require(inner.empty() || (inner.data() >= bytes.data() &&
                                     inner.data() + inner.size() <= bytes.data() + bytes.size()),
                  "the wrapped file lies inside the input");

    const std::optional<platform::MidiTiming> timing = platform::readMidiTiming(bytes);
    const std::optional<std::int64_t> length = platform::midiLengthMs(bytes);
    fuzz::require(timing.has_value() == length.has_value(), "length and timing agree");
    if (!timing)
        return 0;
    fuzz::require(*length == timing->lengthMs(), "length and timing agree");
    const std::int64_t probe = size >= 2 ? (data[size - 1] << 8 | data[size - 2]) : 0;
    checkTiming(*timing, probe);
    const std::optional<platform::MidiSong> song = platform::readMidiSong(bytes, 44100);
    fuzz::require(song.has_value(), "a file with a timing has a song");
    checkSong(*song, *timing);
    return 0;
}
