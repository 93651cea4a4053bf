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
