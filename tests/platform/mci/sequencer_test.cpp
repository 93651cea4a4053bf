#include "platform/mci/sequencer.h"

#include "platform/mci/mci_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int bufferFrames = 1024;
constexpr int pieceFrames = 44100; // One.mid lasts one second
constexpr float audible = 1e-3f;

// The real synthesizer with the installed soundfont, rendered by hand a buffer at a time.
class MciSequencerTest : public mcitest::MciFixture {
protected:
    void SetUp() override
    {
        MciFixture::SetUp();
        mci.setOnPieceEnded([this] { ++endings; });
        ASSERT_EQ(mci.send(openCommand("midi\\one.mid", "MIDI1")), "");
        framesRendered = 0;
    }

    void skipWithoutSoundfont()
    {
        if (mci.sequencer()->soundfont().empty())
            GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont)";
    }

    std::string mode() { return mci.send("status MIDI1 mode"); }

    float render()
    {
        framesRendered += bufferFrames;
        return renderBuffer();
    }

    // Renders until the piece reads "stopped"; returns the frames rendered since the call,
    // or -1 after five seconds' worth. The end is announced once, by the render after
    // which the mode first reads "stopped".
    int renderUntilStopped()
    {
        const int endingsBefore = endings;
        for (int frames = 0; frames < 5 * pieceFrames; frames += bufferFrames) {
            if (mode() == "stopped") {
                EXPECT_EQ(endings, endingsBefore + 1) << "announced with the stop";
                return frames;
            }
            EXPECT_EQ(endings, endingsBefore) << "announced while playing";
            render();
        }
        return -1;
    }

    int endings = 0;
    int framesRendered = 0;
};

// The piece reads "stopped" at the first poll after its last tick: not earlier, and not
// seconds later when FluidSynth would call it done.
void expectStoppedWithinOneBufferOfTheEnd(int frames)
{
    EXPECT_GE(frames, pieceFrames);
    EXPECT_LE(frames, pieceFrames + bufferFrames);
}

TEST_F(MciSequencerTest, PlaysThenReadsStoppedWithinOneBufferOfItsEnd)
{
    EXPECT_EQ(mode(), "stopped");
    ASSERT_EQ(mci.send("play MIDI1"), "");
    EXPECT_EQ(mode(), "playing") << "before the first render";
    expectStoppedWithinOneBufferOfTheEnd(renderUntilStopped());
    EXPECT_EQ(endings, 1);
    for (int i = 0; i < 100; ++i)
        render();
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(endings, 1) << "announced once";
}

// A file whose tracks hold nothing plays, reads stopped after one render, and its end is
// not announced, so nothing restarts it over and over.
TEST_F(MciSequencerTest, AnEmptyPieceEndsWithoutAnnouncingIt)
{
    temp.makeFile("my game/Midi/empty.mid",
                  miditest::midiFile(1, 480, {miditest::Track().end(), miditest::Track().end()}));
    ASSERT_EQ(mci.send(openCommand("midi\\empty.mid", "MIDI2")), "");
    EXPECT_EQ(mci.send("status MIDI2 length"), "0");
    ASSERT_EQ(mci.send("play MIDI2 from 0 notify"), "");
    for (int i = 0; i < 10; ++i)
        render();
    EXPECT_EQ(mci.send("status MIDI2 mode"), "stopped");
    EXPECT_EQ(endings, 0);
}

TEST_F(MciSequencerTest, SoundsWhilePlaying)
{
    skipWithoutSoundfont();
    ASSERT_EQ(mci.send("play MIDI1"), "");
    float quietest = 1;
    while (framesRendered < pieceFrames - 2 * bufferFrames)
        quietest = std::min(quietest, render());
    EXPECT_GT(quietest, audible) << "every buffer of the piece has sound";
}

TEST_F(MciSequencerTest, PlayFromZeroRestartsAFinishedPiece)
{
    // Restarted at once, while FluidSynth still lets the last notes ring, and after it
    // has called the piece done.
    for (int extraBuffers : {0, 3, 150}) {
        SCOPED_TRACE(extraBuffers);
        ASSERT_EQ(mci.send("play MIDI1 from 0"), "");
        ASSERT_NE(renderUntilStopped(), -1);
        for (int i = 0; i < extraBuffers; ++i)
            render();
        ASSERT_EQ(mci.send("play MIDI1 from 0"), "");
        EXPECT_EQ(mode(), "playing") << "the restart is pending, not stopped";
        render();
        EXPECT_EQ(mode(), "playing");
        expectStoppedWithinOneBufferOfTheEnd(renderUntilStopped() + bufferFrames);
    }
}

TEST_F(MciSequencerTest, RestartedPieceSoundsAgain)
{
    skipWithoutSoundfont();
    ASSERT_EQ(mci.send("play MIDI1"), "");
    ASSERT_NE(renderUntilStopped(), -1);
    for (int i = 0; i < 150; ++i)
        render();
    EXPECT_EQ(render(), 0.0f) << "silent once the piece is done";
    ASSERT_EQ(mci.send("play MIDI1 from 0"), "");
    render();
    EXPECT_GT(render(), audible);
}

TEST_F(MciSequencerTest, PlayWithoutPositionAtTheEndPlaysNothing)
{
    ASSERT_EQ(mci.send("play MIDI1"), "");
    ASSERT_NE(renderUntilStopped(), -1);
    ASSERT_EQ(mci.send("play MIDI1"), "");
    EXPECT_EQ(mode(), "stopped");
}

TEST_F(MciSequencerTest, StopIsSilentAtOnceAndPlayGoesOnFromThere)
{
    ASSERT_EQ(mci.send("play MIDI1"), "");
    for (int i = 0; i < 10; ++i)
        render();
    const bool sounding = render() > audible;
    ASSERT_EQ(mci.send("stop MIDI1"), "");
    EXPECT_EQ(mode(), "stopped");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(render(), 0.0f) << "buffer " << i << " after the stop";
    EXPECT_EQ(endings, 0);
    // Resumed, it ends one second of playing after it began, the pause not counted.
    ASSERT_EQ(mci.send("play MIDI1"), "");
    EXPECT_EQ(mode(), "playing");
    expectStoppedWithinOneBufferOfTheEnd(11 * bufferFrames + renderUntilStopped());
    EXPECT_EQ(endings, 1);
    if (mci.sequencer()->soundfont().empty())
        GTEST_SKIP() << "no soundfont: the stop was checked, not the sound before it";
    EXPECT_TRUE(sounding);
}

TEST_F(MciSequencerTest, CloseIsSilentAtOnce)
{
    ASSERT_EQ(mci.send("play MIDI1"), "");
    for (int i = 0; i < 5; ++i)
        render();
    ASSERT_EQ(mci.send("close MIDI1"), "");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(render(), 0.0f) << "buffer " << i << " after the close";
    EXPECT_EQ(endings, 0);
}

TEST_F(MciSequencerTest, PlayFromAPositionEndsEarlier)
{
    ASSERT_EQ(mci.send("play MIDI1 from 500"), "");
    const int frames = renderUntilStopped();
    EXPECT_GE(frames, pieceFrames / 2 - bufferFrames);
    EXPECT_LE(frames, pieceFrames / 2 + bufferFrames);
}

TEST_F(MciSequencerTest, TheLastPositionGivenWinsEvenBeforeARender)
{
    ASSERT_EQ(mci.send("play MIDI1"), "");
    for (int i = 0; i < 10; ++i)
        render();
    ASSERT_EQ(mci.send("play MIDI1 from 500"), "");
    ASSERT_EQ(mci.send("play MIDI1 from 0"), "");
    expectStoppedWithinOneBufferOfTheEnd(renderUntilStopped());
}

// A looping piece is synthesized once: later passes from the beginning are played back
// from a recording of the first, and sound as the synthesizer would have made them.
class MciSequencerPlaybackTest : public MciSequencerTest {
protected:
    void SetUp() override
    {
        MciSequencerTest::SetUp();
        temp.makeFile("my game/Midi/Four.mid", miditest::pianoPiece(8)); // 4000 ms
        ASSERT_EQ(mci.send(openCommand("midi\\four.mid", "LOOP")), "");
    }

    std::uint64_t synthesized() { return mci.sequencer()->synthesizedFrames(); }

    // Renders `buffers` buffers and returns every sample of them.
    std::vector<float> renderSamples(int buffers)
    {
        std::vector<float> samples;
        for (int i = 0; i < buffers; ++i) {
            renderBuffer();
            samples.insert(samples.end(), buffer.begin(), buffer.end());
        }
        return samples;
    }

    // Plays LOOP from 0 and renders until it reads stopped; returns the pass's samples.
    std::vector<float> playPass()
    {
        EXPECT_EQ(mci.send("play LOOP from 0"), "");
        std::vector<float> samples;
        for (int i = 0; i < 400 && mci.send("status LOOP mode") == "playing"; ++i) {
            const std::vector<float> more = renderSamples(1);
            samples.insert(samples.end(), more.begin(), more.end());
        }
        EXPECT_EQ(mci.send("status LOOP mode"), "stopped");
        return samples;
    }

    static float largestDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        EXPECT_EQ(a.size(), b.size());
        float largest = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            largest = std::max(largest, std::abs(a[i] - b[i]));
        return largest;
    }

    // What 16-bit samples can differ by.
    static constexpr float quantum = 2.0f / 32767.0f;
};

TEST_F(MciSequencerPlaybackTest, APassAfterTheNotesDiedAwayIsPlayedBackUnchanged)
{
    const std::vector<float> first = playPass();
    renderSamples(200); // every note and FluidSynth's player done
    const std::uint64_t before = synthesized();
    const int endingsBefore = endings;
    const std::vector<float> second = playPass();
    EXPECT_EQ(synthesized(), before) << "nothing synthesized for the second pass";
    EXPECT_EQ(endings, endingsBefore + 1) << "its end announced once";
    EXPECT_LE(largestDifference(first, second), quantum);
    if (!mci.sequencer()->soundfont().empty()) {
        EXPECT_GT(*std::max_element(second.begin(), second.end()), audible);
    }
}

// The music poll restarts a piece as soon as it ends, while its last notes still ring.
// The third pass, all of it played back, sounds like the second, under which the first
// pass's tail was synthesized; from then on nothing is synthesized.
TEST_F(MciSequencerPlaybackTest, PassesRestartedAtTheirEndSoundAlike)
{
    playPass();
    const std::vector<float> second = playPass();
    const std::vector<float> third = playPass();
    const std::uint64_t before = synthesized();
    const std::vector<float> fourth = playPass();
    EXPECT_EQ(synthesized(), before);
    EXPECT_LE(largestDifference(second, third), quantum);
    EXPECT_LE(largestDifference(third, fourth), quantum);
}

TEST_F(MciSequencerPlaybackTest, StopInAPlayedBackPassIsSilentAtOnceAndPlayGoesOnFromThere)
{
    const std::vector<float> first = playPass();
    renderSamples(200);
    ASSERT_EQ(mci.send("play LOOP from 0"), "");
    std::vector<float> again = renderSamples(20);
    ASSERT_EQ(mci.send("stop LOOP"), "");
    EXPECT_EQ(mci.send("status LOOP mode"), "stopped");
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(renderBuffer(), 0.0f) << "buffer " << i << " after the stop";
    ASSERT_EQ(mci.send("play LOOP"), "");
    for (int i = 0; i < 400 && mci.send("status LOOP mode") == "playing"; ++i) {
        const std::vector<float> more = renderSamples(1);
        again.insert(again.end(), more.begin(), more.end());
    }
    EXPECT_EQ(mci.send("status LOOP mode"), "stopped");
    EXPECT_LE(largestDifference(first, again), quantum) << "the pause not counted";
}

// Only a whole pass from the beginning, with nothing else sounding, is recorded; after any
// other, the next pass from the beginning is synthesized again.
TEST_F(MciSequencerPlaybackTest, APassInterruptedOrSharedIsNotRecorded)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> interruptions = {
        {"stopped", {"stop LOOP"}},
        {"stopped and resumed", {"stop LOOP", "play LOOP"}},
        {"moved", {"play LOOP from 2000"}},
        {"another piece", {"play MIDI1 from 0"}},
    };
    for (const auto& [name, commands] : interruptions) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mci.send("close LOOP"), "");
        ASSERT_EQ(mci.send(openCommand("midi\\four.mid", "LOOP")), "");
        ASSERT_EQ(mci.send("play LOOP from 0"), "");
        renderSamples(20);
        for (const std::string& command : commands)
            ASSERT_EQ(mci.send(command), "");
        renderSamples(400);
        EXPECT_EQ(mci.send("stop MIDI1"), "");
        const std::uint64_t before = synthesized();
        playPass();
        EXPECT_GT(synthesized(), before) << "the pass synthesized again";
    }
}

// A position other than the beginning is always synthesized, recording or not.
TEST_F(MciSequencerPlaybackTest, APassFromAPositionIsSynthesized)
{
    playPass();
    renderSamples(200);
    const std::uint64_t before = synthesized();
    ASSERT_EQ(mci.send("play LOOP from 2000"), "");
    int frames = 0;
    for (; frames < 8 * pieceFrames && mci.send("status LOOP mode") == "playing"; frames += bufferFrames)
        renderBuffer();
    EXPECT_GE(frames, 2 * pieceFrames - bufferFrames);
    EXPECT_LE(frames, 2 * pieceFrames + bufferFrames);
    EXPECT_GE(synthesized(), before + std::uint64_t(frames));
}

// Without a soundfont the music is silent, yet opens succeed and the piece keeps time.
class MciSequencerWithoutSoundfontTest : public mcitest::MciFixture {
protected:
    MciSequencerWithoutSoundfontTest()
        : MciFixture(platform::SequencerSettings{.soundfonts = {"/nonexistent/none.sf2"}})
    {
    }
};

TEST_F(MciSequencerWithoutSoundfontTest, IsSilentButKeepsTime)
{
    ASSERT_EQ(mci.send(openCommand("midi\\one.mid", "MIDI1")), "");
    EXPECT_TRUE(mci.sequencer()->soundfont().empty());
    EXPECT_EQ(mci.send("status MIDI1 length"), "1000");
    ASSERT_EQ(mci.send("play MIDI1"), "");
    int frames = 0;
    while (mci.send("status MIDI1 mode") == "playing" && frames < 5 * pieceFrames) {
        // FluidSynth's reverb keeps a tiny offset in its lines against denormal numbers.
        EXPECT_LT(renderBuffer(), 1e-6f);
        frames += bufferFrames;
    }
    expectStoppedWithinOneBufferOfTheEnd(frames);
}

} // namespace
