#include "platform/mci/sequencer.h"

#include "platform/mci/mci_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <vector>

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

std::string message(int status, int data1, int data2)
{
    return {char(status), char(data1), char(data2)};
}

// Three notes on channel 1; over the last the volume (controller 7) falls to nothing.
std::string fadingPiece()
{
    miditest::Track track;
    track.tempo(0, 500000).program(0, 0, 0);
    track.noteOn(0, 60).noteOff(480, 60).noteOn(0, 62).noteOff(480, 62).noteOn(0, 64);
    for (int volume = 90; volume >= 0; volume -= 10)
        track.raw(48, message(0xB0, 7, volume));
    track.noteOff(0, 64).end();
    return miditest::midiFile(0, 480, {track});
}

// Every pass starts from the channels' start state: a piece that fades out sounds again
// at its next pass, whether that pass is synthesized or played back from its recording.
TEST_F(MciSequencerTest, APieceThatFadesOutSoundsAgainAtItsNextPass)
{
    skipWithoutSoundfont();
    temp.makeFile("my game/Midi/fade.mid", fadingPiece());
    // A pass broken off is not recorded; restarted at once, the last notes still ring.
    const struct {
        const char* how;
        std::vector<std::string> duringFirstPass;
        int buffersBetween;
        bool synthesized;
    } ways[] = {
        {"played back", {}, 200, false},
        {"synthesized after a pause", {"stop FADE", "play FADE"}, 200, true},
        {"synthesized at once", {"stop FADE", "play FADE"}, 0, true},
    };
    const auto loudestOfFirstBuffers = [this] {
        float loudest = 0;
        for (int i = 0; i < 8; ++i)
            loudest = std::max(loudest, render());
        return loudest;
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_EQ(mci.send(openCommand("midi\\fade.mid", "FADE")), "");
        ASSERT_EQ(mci.send("play FADE from 0"), "");
        const float first = loudestOfFirstBuffers();
        for (const std::string& command : way.duringFirstPass)
            ASSERT_EQ(mci.send(command), "");
        while (mci.send("status FADE mode") == "playing")
            render();
        for (int i = 0; i < way.buffersBetween; ++i)
            render();
        const std::uint64_t before = mci.sequencer()->synthesizedFrames();
        ASSERT_EQ(mci.send("play FADE from 0"), "");
        const float again = loudestOfFirstBuffers();
        EXPECT_EQ(mci.sequencer()->synthesizedFrames() > before, way.synthesized);
        EXPECT_GT(first, 10 * audible);
        EXPECT_GT(again, first / 2);
        if (way.buffersBetween > 0) { // else the last pass's notes ring under the new one
            EXPECT_NEAR(again, first, 0.05f * first);
        }
        ASSERT_EQ(mci.send("close FADE"), "");
    }
}

// Two notes on channel 1 and two drum strokes on channel 10, with no program change and no
// controller: what they sound like is the start state's alone.
std::string plainPiece()
{
    miditest::Track track;
    track.tempo(0, 500000);
    track.noteOn(0, 60).noteOn(0, 36, 100, 9).noteOff(480, 60).noteOff(0, 36, 9);
    track.noteOn(0, 67).noteOn(0, 38, 100, 9).noteOff(480, 67).noteOff(0, 38, 9);
    return miditest::midiFile(0, 480, {track.end()});
}

// A piece of one second, two notes on channel 1 under two drum strokes on channel 10, after
// `atStart` (channel messages at its first tick), with `overLastNote` spread over its
// second note. Every such piece keeps the synthesizer busy for the same time.
std::string earlierPiece(const std::vector<std::string>& atStart,
                         const std::vector<std::string>& overLastNote = {})
{
    miditest::Track track;
    track.tempo(0, 500000);
    for (const std::string& bytes : atStart)
        track.raw(0, bytes);
    track.noteOn(0, 60).noteOn(0, 36, 100, 9).noteOff(480, 60).noteOff(0, 36, 9);
    track.noteOn(0, 62).noteOn(0, 38, 100, 9);
    const std::uint32_t step = 480 / std::uint32_t(overLastNote.size() + 1);
    for (const std::string& bytes : overLastNote)
        track.raw(step, bytes);
    track.noteOff(480 - step * std::uint32_t(overLastNote.size()), 62).noteOff(0, 38, 9);
    return miditest::midiFile(0, 480, {track.end()});
}

// What the start state sets, changed on channels 1 and 10; the pedal stays down. (Not the
// effect sends: see below.)
std::vector<std::string> everySetting()
{
    std::vector<std::string> messages = {{char(0xC0), char(40)}, {char(0xC9), char(25)},
                                         message(0xE0, 0, 0x60), message(0xB9, 7, 20)};
    for (const auto& [controller, value] : std::vector<std::pair<int, int>>{
             {0, 1}, {7, 30}, {10, 0}, {11, 60}, {1, 100}, {64, 127},
             {101, 0}, {100, 0}, {6, 12}}) // the last three: a bend range of 12 semitones
        messages.push_back(message(0xB0, controller, value));
    return messages;
}

// The first second of `piece` played from its start on a fresh synthesizer, after
// `earlier` has played to its end on it and been closed. Empty without a soundfont.
std::vector<float> firstSecondOf(const std::string& piece, const std::string& earlier)
{
    filetest::TempFolder temp;
    temp.makeFile("game/piece.mid", piece);
    temp.makeFile("game/earlier.mid", earlier);
    platform::GameFolder folder(temp.at("game"));
    platform::Mixer mixer;
    platform::MciService mci(folder, mixer);
    std::vector<float> buffer(2 * bufferFrames);
    EXPECT_EQ(mci.send("open \"earlier.mid\" alias E"), "");
    EXPECT_EQ(mci.send("play E from 0"), "");
    for (int frames = 0; frames < 4 * pieceFrames; frames += bufferFrames)
        mixer.render(buffer.data(), bufferFrames);
    EXPECT_EQ(mci.send("status E mode"), "stopped");
    EXPECT_EQ(mci.send("close E"), "");
    EXPECT_EQ(mci.send("open \"piece.mid\" alias P"), "");
    if (mci.sequencer()->soundfont().empty())
        return {};
    EXPECT_EQ(mci.send("play P from 0"), "");
    std::vector<float> samples;
    for (int frames = 0; frames < pieceFrames; frames += bufferFrames) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        mixer.render(buffer.data(), bufferFrames);
        samples.insert(samples.end(), buffer.begin(), buffer.end());
    }
    return samples;
}

// The largest difference between two renderings of plainPiece, leaving out the first two
// blocks of 64 frames of each of its notes: FluidSynth starts a voice from the levels
// (pan, effect sends) of the note it last played and ramps them to the new note's over
// its first block, so a note's first frames keep a trace of whatever played before.
float largestDifferencePastAttacks(const std::vector<float>& a, const std::vector<float>& b)
{
    EXPECT_EQ(a.size(), b.size());
    constexpr std::size_t attack = 128;
    const std::size_t noteStarts[] = {0, pieceFrames / 2};
    float largest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const std::size_t frame = i / 2;
        if (std::any_of(std::begin(noteStarts), std::end(noteStarts),
                        [&](std::size_t start) { return frame >= start && frame < start + attack; }))
            continue;
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

// Nothing a piece sets on the channels reaches the next piece: it sounds as it does after
// a piece that changed nothing. (Not as on a synthesizer that never played: there every
// voice starts from silent levels, see above.) The reverb and the chorus run on from what
// they were given before (their slow modulation), which no reset takes back; that moves
// the samples by less than a hundredth of the peak, a carried-over instrument or level by
// a good part of it. So the effect sends, which only feed those, are left out above.
TEST(SequencerStartState, APieceSoundsTheSameWhateverPlayedBeforeIt)
{
    const std::vector<float> afterPlain = firstSecondOf(plainPiece(), earlierPiece({}));
    if (afterPlain.empty())
        GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont)";
    const float peak = *std::max_element(afterPlain.begin(), afterPlain.end());
    ASSERT_GT(peak, 10 * audible);
    std::vector<std::string> fade;
    for (int volume = 90; volume >= 0; volume -= 10)
        fade.push_back(message(0xB0, 7, volume));
    const struct {
        const char* what;
        std::string earlier;
    } histories[] = {
        {"after a violin (program 40)", earlierPiece({{char(0xC0), char(40)}})},
        {"after a piece changing every setting", earlierPiece(everySetting())},
        {"after a fade to silence", earlierPiece({}, fade)},
    };
    for (const auto& history : histories) {
        SCOPED_TRACE(history.what);
        const std::vector<float> after = firstSecondOf(plainPiece(), history.earlier);
        EXPECT_LE(largestDifferencePastAttacks(after, afterPlain), 0.01f * peak);
    }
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

namespace {

// The sound of a piece played at once on a new MCI service: `buffers` buffers of it,
// rendered by hand. `beforeRender` runs after the play and before the first buffer.
std::vector<float> soundOfAPiece(platform::SequencerSettings settings, int buffers,
                                 const std::function<void(platform::MciService&, platform::Mixer&)>& beforeRender = {})
{
    filetest::TempFolder temp;
    temp.makeFile("game/Midi/One.mid", miditest::pianoPiece(2));
    platform::GameFolder folder{temp.at("game")};
    platform::Mixer mixer;
    platform::MciService mci(folder, mixer, std::move(settings));
    EXPECT_EQ(mci.send("open \"" + folder.root().native() + "\\midi\\one.mid\" alias MIDI1"), "");
    EXPECT_EQ(mci.send("play MIDI1"), "");
    if (beforeRender)
        beforeRender(mci, mixer);
    std::vector<float> sound;
    std::vector<float> buffer(2 * 1024);
    for (int i = 0; i < buffers; ++i) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        mixer.render(buffer.data(), 1024);
        sound.insert(sound.end(), buffer.begin(), buffer.end());
    }
    return sound;
}

} // namespace

// Loaded on a thread of its own, the soundfont keeps no one waiting: a piece opened and
// played while it loads stands at its start in silence, and once it is in, sounds from its
// first note, sample for sample as with the soundfont loaded at once.
TEST(SequencerLoadingInBackground, APiecePlayedMeanwhileStartsOnItsFirstNoteOnceItIsIn)
{
    const std::vector<float> atOnce = soundOfAPiece({}, 40);
    if (*std::max_element(atOnce.begin(), atOnce.end()) < audible)
        GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont)";
    std::promise<void> release;
    platform::SequencerSettings slow;
    slow.loadInBackground = true;
    slow.beforeLoad = [held = release.get_future().share()] { held.wait(); };
    const std::vector<float> later = soundOfAPiece(slow, 40, [&](platform::MciService& mci, platform::Mixer& mixer) {
        // The open and the play came back while the soundfont is held.
        EXPECT_FALSE(mci.sequencer()->soundfontReady());
        std::vector<float> buffer(2 * 1024);
        for (int i = 0; i < 5; ++i) {
            mixer.render(buffer.data(), 1024);
            EXPECT_EQ(*std::max_element(buffer.begin(), buffer.end()), 0.0f) << "silent while it loads";
        }
        EXPECT_EQ(mci.send("status MIDI1 mode"), "playing");
        EXPECT_EQ(mci.sequencer()->synthesizedFrames(), 0u) << "standing at its start";
        release.set_value();
        mci.sequencer()->waitForSoundfont();
        EXPECT_FALSE(mci.sequencer()->soundfont().empty());
    });
    EXPECT_TRUE(later == atOnce) << "the same sound from its first note";
}
