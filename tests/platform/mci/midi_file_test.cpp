/*
 * Checks the MIDI reader's four entry points against byte strings built with the miditest helpers:
 * midiLengthMs for a whole file's length, readMidiTiming for converting between milliseconds and
 * ticks, readMidiPresets for the bank and program pairs a piece selects, and readMidiSong for
 * events placed on audio frames. Most tests run a table of named cases through one loop, with
 * SCOPED_TRACE naming the failing case. A length case expects either a number of milliseconds or
 * std::nullopt, which means the bytes were rejected outright.
 */
#include "platform/mci/midi_file.h"

#include "platform/mci/midi_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <string>

using miditest::riffMidi;
using miditest::Track;
using platform::midiLengthMs;
using platform::readMidiTiming;

namespace {

struct LengthCase {
    const char* name;
    std::string bytes;
    std::optional<std::int64_t> expectedMs;
};

std::vector<LengthCase> validFiles()
{
    using miditest::midiFile;
    // Only the first message carries status 0x90. The next three rely on running status, and a
    // velocity of 0 ends each note. The deltas 240 + 240 + 480 make 960 ticks, which is two
    // quarter notes at the default 500000 µs, so 1000 ms.
    const std::string runningStatus = std::string("\x90\x3C\x64", 3) + miditest::varLength(240)
        + std::string("\x3C\x00", 2) + miditest::varLength(240) + std::string("\x3E\x64", 2)
        + miditest::varLength(480) + std::string("\x3E\x00", 2);
    // A system exclusive event with length byte 5 and five data bytes, then a text meta event 960
    // ticks later. Only that delta adds time, so the file lasts 960 ticks, or 1000 ms.
    const std::string sysexAndText = std::string("\xF0\x05\x7E\x7F\x09\x01\xF7", 7)
        + miditest::varLength(960) + std::string("\xFF\x01\x04text", 7);
    // Worked lengths: 480 ticks at 500 ms plus 480 ticks at 250 ms give 750. Division 0xE728 reads
    // as 25 frames of 40 ticks, 1000 ticks a second, so 2500 ticks are 2500 ms whatever the tempo.
    // 0xE364 is 29.97 frames of 100 ticks, 2997 ticks a second, so 2997 ticks are 1000 ms.
    return {
        {"no tempo: 120 a minute",
         midiFile(0, 480, {Track().noteOn(0, 60).noteOff(960, 60).end()}), 1000},
        {"tempo change halfway",
         midiFile(0, 480, {Track().tempo(0, 500000).tempo(480, 250000).end(480)}), 750},
        {"slow tempo", midiFile(0, 96, {Track().tempo(0, 1000000).end(192)}), 2000},
        {"format 1: tempo track shorter than the music",
         midiFile(1, 480,
                  {Track().tempo(0, 1000000).end(), Track().noteOn(0, 60).noteOff(960, 60).end()}),
         2000},
        {"format 1: tempo change in the first track times the second",
         midiFile(1, 480,
                  {Track().tempo(480, 250000).end(),
                   Track().noteOn(0, 60).noteOff(1440, 60).end()}),
         1000},
        {"running status", midiFile(0, 480, {Track().raw(0, runningStatus).end()}), 1000},
        {"sysex and text events are skipped",
         midiFile(0, 480, {Track().raw(0, sysexAndText).end()}), 1000},
        {"track without end event", midiFile(0, 480, {Track().noteOn(0, 60).noteOff(480, 60)}),
         500},
        {"events after the end event do not count",
         midiFile(0, 480, {Track().end(480).noteOn(4800, 60)}), 500},
        {"unknown chunk before the track",
         miditest::header(0, 1, 480) + miditest::chunk("XFIH", "junk")
             + Track().end(960).bytes(),
         1000},
        {"SMPTE 25 frames of 40 ticks", midiFile(0, 0xE728, {Track().tempo(0, 250000).end(2500)}),
         2500},
        {"SMPTE 29.97 frames of 100 ticks", midiFile(0, 0xE364, {Track().end(2997)}), 1000},
        {"no tracks", miditest::header(0, 0, 480), 0},
        {"RIFF RMID wrapping", riffMidi(midiFile(0, 480, {Track().end(960)})), 1000},
    };
}

TEST(MidiLengthTest, WalksTheTempoMapOfEveryTrack)
{
    for (const LengthCase& c : validFiles()) {
        SCOPED_TRACE(c.name);
        // Comparing a std::optional to a plain number checks both that a value is present and that
        // it matches.
        EXPECT_EQ(midiLengthMs(c.bytes), c.expectedMs);
    }
}

TEST(MidiLengthTest, RejectsWhatIsNotAMidiFile)
{
    using miditest::midiFile;
    // The five-byte delta sets continuation bits on four bytes, one more than a variable-length
    // quantity may have. "RMID without data" keeps 20 bytes: the RIFF id and size, the RMID form
    // type, and the LIST chunk's id and size. The data chunk never appears.
    const LengthCase cases[] = {
        {"empty", "", std::nullopt},
        {"text", "This is not a MIDI file at all.", std::nullopt},
        {"header only, promises a track", miditest::header(0, 1, 480), std::nullopt},
        {"short header chunk", miditest::chunk("MThd", std::string(2, '\0')), std::nullopt},
        {"division zero", midiFile(0, 0, {Track().end(960)}), std::nullopt},
        {"SMPTE with zero ticks a frame", midiFile(0, 0xE700, {Track().end(960)}), std::nullopt},
        {"data byte with no status", midiFile(0, 480, {Track().raw(0, "\x3C\x40").end()}),
         std::nullopt},
        {"system message in a track", midiFile(0, 480, {Track().raw(0, "\xF3\x01").end()}),
         std::nullopt},
        {"five-byte delta time",
         miditest::header(0, 1, 480)
             + miditest::chunk("MTrk", std::string("\x81\x81\x81\x81\x01\x90\x3C\x40", 8)),
         std::nullopt},
        {"meta event longer than its track",
         midiFile(0, 480, {Track().raw(0, "\xFF\x01\x7F" "abc")}), std::nullopt},
        {"RIFF that is not RMID", std::string("RIFF\x04\x00\x00\x00WAVE", 12), std::nullopt},
        {"RMID without data", riffMidi("").substr(0, 20), std::nullopt},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(midiLengthMs(c.bytes), std::nullopt);
    }
}

// Files cut short or padded, read as the players of their era read them.
TEST(MidiLengthTest, CutAndPaddedFilesAreReadAsFarAsTheyGo)
{
    using miditest::midiFile;
    const std::string tempoTrack = Track().tempo(0, 400000).end().bytes();
    const std::string noteTrack = Track().noteOn(0, 60).noteOff(960, 60).noteOn(0, 62).noteOff(960, 62).end().bytes();
    const std::string whole = miditest::header(1, 2, 480) + tempoTrack + noteTrack;
    // The tempo track sets 400000 µs a quarter note. The note track spans 1920 ticks, which is
    // four quarter notes, so 1600 ms.
    ASSERT_EQ(midiLengthMs(whole), 1600);
    const std::string withLength = [&] {
        // The note track's chunk claims more bytes than the file holds.
        std::string bytes = whole;
        // whole.size() - noteTrack.size() is where the note track's chunk starts. Byte 7 past it
        // is the low byte of the four-byte big-endian length, and 0x7F there claims more than the
        // 22 event bytes the track holds.
        bytes[whole.size() - noteTrack.size() + 7] = char(0x7F);
        return bytes;
    }();
    // Dropping 5 bytes removes the 4-byte end event and the last byte of the second note-off, so
    // the last whole event is the note-on at tick 960, 800 ms. Dropping 11 also cuts into that
    // note-on, which leaves the first note-off at tick 960, again 800 ms. 13 bytes fall short of
    // the 14-byte header chunk, and 20 bytes stop inside the tempo track's chunk header.
    const LengthCase cases[] = {
        {"bytes after the last track are ignored", whole + "trailing junk", 1600},
        {"a track's chunk longer than the file: read to the end", withLength, 1600},
        {"cut inside the last note-off: the track ends at its last whole event",
         whole.substr(0, whole.size() - 5), 800},
        {"cut after the first note: the track ends there", whole.substr(0, whole.size() - 11), 800},
        {"the file ends before the second track", miditest::header(1, 2, 480) + tempoTrack, 0},
        {"cut in the second track's chunk header", whole.substr(0, 14 + tempoTrack.size() + 5), 0},
        {"cut in the header", whole.substr(0, 13), std::nullopt},
        {"cut before any track's data", whole.substr(0, 20), std::nullopt},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(midiLengthMs(c.bytes), c.expectedMs);
    }
    // Every cut gives nothing, before the first track, or no more than the whole.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::optional<std::int64_t> length = midiLengthMs(whole.substr(0, size));
        // 22 bytes is the 14-byte header plus the first track's 8-byte chunk header. From that
        // size on a length is given, even with no event bytes; below it none is.
        EXPECT_EQ(length.has_value(), size >= 22) << size << " bytes";
        EXPECT_LE(length.value_or(0), 1600) << size << " bytes";
    }
}

// Every single-byte change of a valid file gives either nothing or a length that is not
// negative; under the sanitizers this also proves no read leaves the buffer.
TEST(MidiLengthTest, DamagedBytesNeverBreakTheWalk)
{
    // A format 1 file with a tempo change in its first track and a program change and a note in
    // its second. Damage can therefore hit meta events, channel messages and chunk lengths alike.
    const std::string whole = miditest::midiFile(
        1, 480,
        {Track().tempo(0, 400000).tempo(240, 600000).end(),
         Track().program(0, 0, 5).noteOn(0, 60).noteOff(960, 60).end()});
    for (std::size_t at = 0; at < whole.size(); ++at) {
        // The values include the end-of-track and tempo meta types, the largest data byte, the
        // smallest status byte, and the system exclusive and meta status bytes. Each damaged byte
        // can thus turn one kind of byte into another.
        for (int value : {0x00, 0x2F, 0x51, 0x7F, 0x80, 0xF0, 0xFF}) {
            std::string damaged = whole;
            damaged[at] = char(value);
            const std::optional<std::int64_t> length = midiLengthMs(damaged);
            if (length) {
                EXPECT_GE(*length, 0) << at << " " << value;
            }
        }
    }
}

TEST(MidiLengthTest, TicksForAPositionFollowTheTempoMap)
{
    // 500 ms for the first 480 ticks, then 250 ms for the next 480.
    const auto timing = readMidiTiming(
        miditest::midiFile(0, 480, {Track().tempo(0, 500000).tempo(480, 250000).end(480)}));
    ASSERT_TRUE(timing);
    // 625 ms lies 125 ms into the 250 ms segment, half of it, so the tick is 480 + 240 = 720. 5000
    // ms is past the end and gives the last tick, 960.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0}, {250, 240}, {500, 480}, {625, 720}, {750, 960}, {5000, 960}};
    for (const auto& [ms, tick] : cases) {
        EXPECT_EQ(timing->tickAtMs(ms), tick) << ms << " ms";
        // Past 750 ms the tick stays at 960, whose time is 750 ms, so the round trip is only
        // checked up to there.
        if (ms <= 750) {
            EXPECT_EQ(timing->msAtTick(tick), ms) << tick << " ticks";
        }
    }
}

} // namespace

namespace {

// The presets a piece selects, which the sequencer loads before the piece starts: the bank
// last selected on the channel goes with each program change, in time order across the
// tracks; channel 10 plays drum kits.
TEST(MidiPresets, EachProgramChangeWithTheBankOfItsChannel)
{
    using miditest::midiFile;
    using platform::MidiPreset;
    const auto bankSelect = [](int channel, int bank) {
        return std::string{char(0xB0 | channel), char(0), char(bank)};
    };
    const std::string piece = midiFile(
        1, 480,
        {Track().program(0, 0, 40).program(960, 0, 41).end(),
         Track().raw(480, bankSelect(0, 8)).program(0, 9, 25).program(0, 1, 40).end(),
         Track().program(1000, 0, 41).program(0, 0, 40).end()});
    // In time order, tick 0 gives program 40 on channel 0 with bank 0. At tick 480, bank 8 is set
    // on channel 0 only. So program 25 on channel 10 is a drum kit of bank 0, and program 40 on
    // channel 1 repeats the first pair and is not listed again. Tick 960 gives 41 with bank 8. At
    // tick 1000, 41 repeats and only 40 with bank 8 is new.
    EXPECT_EQ(platform::readMidiPresets(piece),
              (std::vector<MidiPreset>{
                  {0, 40, false}, {0, 25, true}, {8, 41, false}, {8, 40, false}}));
    // Bytes that are not a MIDI file yield an empty list rather than an error.
    EXPECT_TRUE(platform::readMidiPresets("not a MIDI file").empty());
}

} // namespace

namespace {

using platform::MidiEvent;
using platform::MidiSong;

constexpr int rate = 44100;

// The frame of a time in microseconds, as the test works it out.
std::int64_t frameOf(double micros)
{
    // Rounds to the nearest frame: for example, 1.5e6 µs at 44100 frames a second is frame 66150.
    return std::int64_t(std::llround(micros * rate / 1e6));
}

struct SongCase {
    const char* name;
    std::string bytes;
    // (status, data1, frame) of each event in order
    std::vector<std::tuple<int, int, std::int64_t>> events;
    std::int64_t endFrame;
};

// A piece read for playing: every track's events merged in time, each on the frame its tempo
// map gives.
TEST(MidiSong, EventsInTimeOrderOnTheirFrames)
{
    using miditest::midiFile;
    // Twelve bytes: F0, a length byte of 10, then ten bytes ending in F7. The check below expects
    // the nine bytes between the length byte and F7.
    const std::string gsReset = std::string("\xF0\x0A\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 12);
    // The meta event between the two note messages must not cancel running status. The bare 3C 00
    // still reads as a note-on with velocity 0. It is kept as status 0x90 at 500 ms, not turned
    // into a note-off.
    const std::string runningAcrossMeta = std::string("\x90\x3C\x64", 3) + miditest::varLength(480)
        + std::string("\xFF\x01\x01x", 4) + miditest::varLength(0) + std::string("\x3C\x00", 2);
    // In the format 1 case, the tempo of 250000 from the first track times both tracks, so tick
    // 480 is 250 ms, rate / 4. At that tick the first track's note comes before the second's. In
    // format 2 each track starts at time zero, so note 62 at tick 240 comes first.
    const SongCase cases[] = {
        {"format 0", midiFile(0, 480, {Track().program(0, 0, 5).noteOn(480, 60).noteOff(480, 60).end()}),
         {{0xC0, 5, 0}, {0x90, 60, rate / 2}, {0x80, 60, rate}}, rate},
        {"format 1: tempo from the first track, tracks in order at one tick",
         midiFile(1, 480, {Track().tempo(0, 250000).noteOn(480, 61).end(),
                           Track().noteOn(480, 60).noteOff(480, 60).end()}),
         {{0x90, 61, rate / 4}, {0x90, 60, rate / 4}, {0x80, 60, rate / 2}}, rate / 2},
        {"format 2 plays its tracks together",
         midiFile(2, 480, {Track().noteOn(480, 60).end(), Track().noteOn(240, 62).end()}),
         {{0x90, 62, rate / 4}, {0x90, 60, rate / 2}}, rate / 2},
        {"SMPTE 25 frames of 40 ticks: a tick a millisecond, tempo ignored",
         midiFile(0, 0xE728, {Track().tempo(0, 250000).noteOn(1500, 60).end(500)}),
         {{0x90, 60, frameOf(1.5e6)}}, 2 * rate},
        {"running status across a meta event",
         midiFile(0, 480, {Track().raw(0, runningAcrossMeta).end()}),
         {{0x90, 60, 0}, {0x90, 60, rate / 2}}, rate / 2},
        {"system exclusive: its bytes without F0 and F7",
         midiFile(0, 480, {Track().raw(0, gsReset).noteOn(0, 60).end()}),
         {{0xF0, 0, 0}, {0x90, 60, 0}}, 0},
        {"a missing end-of-track ends with the chunk",
         midiFile(0, 480, {Track().noteOn(0, 60).noteOff(960, 60)}),
         {{0x90, 60, 0}, {0x80, 60, rate}}, rate},
        {"RIFF RMID wrapping", riffMidi(midiFile(0, 480, {Track().noteOn(960, 60).end()})),
         {{0x90, 60, rate}}, rate},
    };
    for (const SongCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<MidiSong> song = platform::readMidiSong(c.bytes, rate);
        ASSERT_TRUE(song);
        std::vector<std::tuple<int, int, std::int64_t>> events;
        for (const MidiEvent& e : song->events)
            events.emplace_back(e.status, e.data1, e.frame);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(song->endFrame, c.endFrame);
        // Only the system exclusive case opens with an F0 event. Its bytes are found in sysexBytes
        // at the event's offset and length.
        if (!song->events.empty() && song->events[0].status == 0xF0) {
            EXPECT_EQ(song->sysexBytes.substr(song->events[0].sysexAt, song->events[0].sysexLength),
                      gsReset.substr(2, 9));
        }
    }
}

// A tempo change every 10 ticks: each event on the frame the whole tempo map gives, however
// many changes came before it.
TEST(MidiSong, ATempoChangeEveryTenTicksKeepsEveryFrameExact)
{
    const std::optional<MidiSong> song = platform::readMidiSong(miditest::denseTempoPiece(48), rate);
    ASSERT_TRUE(song);
    // 48 notes give 96 note-on and note-off events; the tempo changes are not among the events.
    ASSERT_EQ(song->events.size(), 96u);
    // The expected frame sums each tick's length under its own tempo, so an error that grew with
    // the number of tempo changes would show. One frame of rounding is allowed.
    for (const MidiEvent& e : song->events)
        EXPECT_NEAR(double(e.frame), double(frameOf(miditest::denseTempoMicros(e.tick))), 1.0) << e.tick;
    // The tempo track is the longest: its last change is at tick 4790.
    EXPECT_NEAR(double(song->endFrame), double(frameOf(miditest::denseTempoMicros(4790))), 1.0);
}

} // namespace
