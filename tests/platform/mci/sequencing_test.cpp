#include "platform/mci/sequencer.h"

#include "platform/mci/mci_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The sequencer's own timing: each event reaches the synthesizer on the frame its tempo map
// gives, and the piece ends on the frame of its last tick.

namespace {

using platform::MidiEvent;

constexpr int bufferFrames = 1024;

struct SentEvent {
    std::int64_t frame; // from the pass's first frame
    int status;
    int data1;
};

class SequencingTest : public mcitest::MciFixture {
protected:
    // Plays `bytes` from its start, rendering by hand until it reads stopped; returns the
    // frames rendered until then.
    std::int64_t playWhole(const std::string& bytes)
    {
        temp.makeFile("my game/Midi/piece.mid", bytes);
        EXPECT_EQ(mci.send(openCommand("midi\\piece.mid", "P")), "");
        platform::Sequencer& sequencer = *mci.sequencer();
        const std::uint64_t start = sequencer.synthesizedFrames();
        sequencer.setEventProbe([this, start](std::uint64_t frame, const MidiEvent& e) {
            sent.push_back({std::int64_t(frame - start), e.status, e.data1});
        });
        EXPECT_EQ(mci.send("play P from 0"), "");
        std::int64_t frames = 0;
        while (mci.send("status P mode") == "playing" && frames < 60 * 44100) {
            renderBuffer();
            frames += bufferFrames;
        }
        return frames;
    }

    std::vector<SentEvent> sent;
};

// The frames of the song's events as read, which the reader's tests check against the
// tempo map worked out independently.
std::vector<SentEvent> expectedEvents(const std::string& bytes)
{
    std::vector<SentEvent> events;
    const std::optional<platform::MidiSong> song = platform::readMidiSong(bytes, 44100);
    for (const MidiEvent& e : song->events)
        events.push_back({e.frame, e.status, e.data1});
    return events;
}

TEST_F(SequencingTest, EachEventOnItsFrameAndTheEndOnTheLastTick)
{
    using miditest::midiFile;
    using miditest::Track;
    const std::string gsReset = std::string("\xF0\x0A\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 12);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a tempo change every 10 ticks", miditest::denseTempoPiece(40)},
        {"SMPTE 25 frames of 40 ticks",
         midiFile(0, 0xE728, {Track().program(0, 0, 1).noteOn(333, 60).noteOff(1001, 60).end(7)})},
        {"format 1 with a GS reset and running status",
         midiFile(1, 480, {Track().raw(0, gsReset).tempo(0, 300000).end(),
                           Track().raw(0, std::string("\x90\x3C\x64", 3)).raw(17, "\x3E\x64")
                               .raw(700, std::string("\x3C\x00", 2)).raw(3, std::string("\x3E\x00", 2)).end()})},
        {"RMID", miditest::riffMidi(midiFile(0, 96, {Track().noteOn(5, 70).noteOff(91, 70).end()}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        const std::int64_t rendered = playWhole(c.bytes);
        const std::vector<SentEvent> expected = expectedEvents(c.bytes);
        ASSERT_EQ(sent.size(), expected.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].status, expected[i].status) << i;
            EXPECT_EQ(sent[i].data1, expected[i].data1) << i;
            EXPECT_NEAR(double(sent[i].frame), double(expected[i].frame), 1.0) << i;
        }
        // Read stopped at the first poll after the buffer that holds the last tick.
        const std::int64_t end = platform::readMidiSong(c.bytes, 44100)->endFrame;
        EXPECT_GE(rendered, end);
        EXPECT_LT(rendered, end + bufferFrames);
        ASSERT_EQ(mci.send("close P"), "");
    }
}

// What a listener hears: the last note of a piece with a tempo change every 10 ticks starts
// where the tempo map puts it, give or take the synthesizer's 64-frame block.
TEST_F(SequencingTest, TheLastNoteSoundsWhereTheTempoMapPutsIt)
{
    using miditest::Track;
    Track tempos;
    for (int tick = 0; tick < 1500; tick += 10)
        tempos.tempo(tick == 0 ? 0 : 10, miditest::denseTempoAt(tick));
    // A short note, a long rest for its release and reverb to die away, the last note.
    const std::string piece = miditest::midiFile(
        1, 96, {tempos.end(), Track().noteOn(0, 72, 127).noteOff(10, 72).noteOn(1390, 72, 127).noteOff(90, 72).end()});
    temp.makeFile("my game/Midi/piece.mid", piece);
    ASSERT_EQ(mci.send(openCommand("midi\\piece.mid", "P")), "");
    if (mci.sequencer()->soundfont().empty())
        GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont)";
    ASSERT_EQ(mci.send("play P from 0"), "");
    std::vector<float> left;
    while (mci.send("status P mode") == "playing") {
        renderBuffer();
        for (std::size_t i = 0; i < buffer.size(); i += 2)
            left.push_back(buffer[i]);
    }
    const std::int64_t lastNote = std::llround(miditest::denseTempoMicros(1400) * 44100 / 1e6);
    ASSERT_LT(lastNote, std::int64_t(left.size()));
    float before = 0;
    for (std::int64_t i = lastNote - 2000; i < lastNote; ++i)
        before = std::max(before, std::abs(left[std::size_t(i)]));
    std::int64_t onset = lastNote - 2000;
    while (onset < std::int64_t(left.size()) && std::abs(left[std::size_t(onset)]) <= 4 * before + 1e-4f)
        ++onset;
    EXPECT_GE(onset, lastNote);
    EXPECT_LE(onset, lastNote + 64 + 16) << "the note is late by " << onset - lastNote << " frames";
}

} // namespace
