/*
 * Runs sound-effect and voice commands from small scripts through a front-end window and checks
 * what the wave player is left playing. Each test writes three wave files before the game loads
 * and starts a new game, which runs the first message. Clicks then move it on through the script.
 * The recorded sound name, the player's length and the API result show which wave won.
 */
#include <gtest/gtest.h>
#include <optional>

#include "platform/sound/wave_bytes.h"
#include "support/front_end_game.h"

namespace {

struct SoundGame : FrontEndWindow {
    explicit SoundGame(const std::string& script) : FrontEndWindow(script)
    {
        // Stored as "Chime", while the scripts ask for "chime", so that finding it depends on
        // matching names without regard to case.
        writeGameFile(folder.path(), "se/Chime.wav", wavetest::constantWave(2205, 1000));
        writeGameFile(folder.path(), "se/rain.wav", wavetest::constantWave(4410, 2000));
        writeGameFile(folder.path(), "voice/v1.wav", wavetest::constantWave(1000, 3000));
        load();
    }
};

TEST(WaveSounds, AVoiceCutsOffALoopingEffect)
{
    SoundGame g(".r se\\rain.wav\r\nrain\r\n.\r\n.v voice\\v1.wav\r\nvoice\r\n.\r\n");
    g->state.voiceSetting = 1;
    g.newGame();
    ASSERT_EQ(g.message(), "rain\r\n");
    EXPECT_TRUE(g->wavePlayer().playing());
    EXPECT_EQ(g->state.seName, "se\\rain.wav");
    const std::size_t loopLength = g->wavePlayer().lengthFrames();
    g.click();
    EXPECT_EQ(g.message(), "voice\r\n");
    EXPECT_EQ(g->state.seName, "voice\\v1.wav");
    // The voice file differs from the rain file, so a changed length shows the player left the
    // loop.
    EXPECT_NE(g->wavePlayer().lengthFrames(), loopLength);
}

TEST(WaveSounds, ASkippedSoundLeavesTheLoopPlaying)
{
    SoundGame g(".r se\\rain.wav\r\nrain\r\n.\r\n.v voice\\v1.wav\r\nvoice\r\n.\r\n");
    g.newGame();
    // Turned off only after the new game, so the rain loop is already playing when the voice
    // command is skipped.
    g->state.voiceSetting = 0;
    g.click();
    EXPECT_EQ(g.message(), "rain\r\n");
    EXPECT_EQ(g->state.seName, "se\\rain.wav");
    EXPECT_TRUE(g->wavePlayer().playing());
}

// A read-on muted by a skip starts no wave: a sound that would play is held and answered as
// played, one that is missing or does not decode is answered as not played, as it would be.
TEST(WaveSounds, AMutedReadOnHoldsWhatWouldPlayAndRefusesWhatWouldNot)
{
    const struct {
        const char* command;
        int apiResult;
        bool held;
    } cases[] = {
        {".n se\\chime.wav", 1, true},
        {".r se\\rain.wav", 1, true},
        {".n se\\broken.wav", 0, false},
        {".n se\\none.wav", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        SoundGame g(std::string("before\r\n.\r\n") + c.command + "\r\nafter\r\n.\r\n");
        // A RIFF/WAVE header followed by junk: a file that exists but does not decode.
        writeGameFile(g.folder.path(), "se/broken.wav", "RIFF\x10\0\0\0WAVEjunk");
        g->state.seSetting = 1;
        std::optional<HeldSound> held;
        // Replaces the starter, so a held sound is captured here rather than played.
        g->storyWatch.setSoundStarter([&held](const HeldSound& sound) { held = sound; });
        g.newGame();
        g->storyWatch.muteReadOn(true);
        g.click();
        g->storyWatch.muteReadOn(false);
        EXPECT_EQ(g.message(), "after\r\n");
        EXPECT_FALSE(g->wavePlayer().playing());
        EXPECT_EQ(g->state.apiResult, c.apiResult);
        // The skip stops here: what was held starts.
        g->storyWatch.skipEnded();
        EXPECT_EQ(held.has_value(), c.held);
    }
}

TEST(WaveSounds, NamesAreFoundWithoutRegardToCaseAndMissingOnesPlayNothing)
{
    SoundGame g(".n se\\chime.wav\r\none\r\n.\r\n.n se\\none.wav\r\ntwo\r\n.\r\n");
    g.newGame();
    // Found under "Chime.wav" despite the lower-case name in the script.
    EXPECT_TRUE(g->wavePlayer().playing());
    g.click();
    EXPECT_EQ(g.message(), "two\r\n");
    EXPECT_FALSE(g->wavePlayer().playing());
    EXPECT_FALSE(g.host.programEnded());
}

} // namespace
