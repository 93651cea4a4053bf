// The MIDI timing reader on raw bytes: it must never read outside them, and what it returns
// must hang together (the length agrees with the timing, ticks and milliseconds map onto
// each other in order).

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
    return 0;
}
