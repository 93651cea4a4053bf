#include <QTest>
#include <gtest/gtest.h>

#include "platform/mci/midi_bytes.h"
#include "platform/media/movie_decoder.h"
#include "stage/stage_fixture.h"
#include "support/front_end_game.h"

// Movies started by the script: once, repeating, and closed by a picture command or by the
// music's "close all". The fixture movie is 0.6 s of red, green and blue with a tone.

namespace {

std::string fixtureMovie()
{
    std::ifstream in(VNPLAYER_SOURCE_DIR "/tests/fixtures/movies/tone.mpg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct MovieGame : ScenarioWindow {
    explicit MovieGame(const std::string& script) : ScenarioWindow(script)
    {
        writeGameFile(folder.path(), "AVI/OP.MPG", fixtureMovie());
        writeStoryPicture(folder.path(), 1);
        writeGameFile(folder.path(), "cgmode.dat", cgRecords(3, {}));
        writeGameFile(folder.path(), "m.mid", miditest::pianoPiece(2));
        window->state.cgCount = 3;
        window->show();
        newGame();
    }
    int mode() const { return window->MMControl1.Mode(); }
    // Waits for the control's mode while rendering the mixer as the sound device would:
    // the movie keeps time by its sound.
    bool waitForMode(int wanted)
    {
        std::vector<float> buffer(2 * 1024);
        return QTest::qWaitFor(
            [&] {
                window->mixer().render(buffer.data(), 1024);
                return mode() == wanted;
            },
            10000);
    }
    void repeatTick() { window->runHandler("Timer3", [this] { window->Timer3_Timer(); }); }
};

TEST(Movies, PlayedOnceShowsOnTheStageAndStopsAtTheEnd)
{
    MovieGame g(".g avi\\op.mpg\r\nwatching\r\n.\r\n");
    ASSERT_FALSE(g.host.programEnded());
    EXPECT_EQ(g.message(), "watching\r\n");
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modePlaying);
    std::vector<float> buffer(2 * 1024);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            g->mixer().render(buffer.data(), 1024);
            const QImage shown = g->ui.Picture1->client()->grab().toImage();
            const QColor c = shown.pixelColor(320, 240);
            return c.red() > 150 && c.green() < 100 && c.blue() < 100;
        },
        10000));
    EXPECT_TRUE(g.waitForMode(platform::MultimediaControl::modeStopped));
}

// The movie decoder is a module loaded at the first movie, not at start-up: the window, the
// title and a first page come up without it, and the movie then plays with its sound.
TEST(Movies, TheMovieModuleIsLoadedAtTheFirstMovieAndThenPlaysWithSound)
{
    platform::forgetMovieModule(); // as if no earlier test of this process had loaded it
    MovieGame g("before\r\n.\r\n.g avi\\op.mpg\r\nwatching\r\n.\r\n");
    EXPECT_EQ(g.message(), "before\r\n");
    EXPECT_FALSE(platform::movieModuleLoaded());
    g.click();
    EXPECT_TRUE(platform::movieModuleLoaded());
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modePlaying);
    std::vector<float> buffer(2 * 1024);
    float loudest = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            g->mixer().render(buffer.data(), 1024);
            for (float sample : buffer)
                loudest = std::max(loudest, std::abs(sample));
            return loudest > 0.05f;
        },
        10000)) << "the movie's tone never reached the mixer";
    EXPECT_TRUE(g.waitForMode(platform::MultimediaControl::modeStopped));
}

TEST(Movies, RepeatingUntilTheRepeatStops)
{
    MovieGame g(".l avi\\op.mpg\r\nloop\r\n.\r\n.l avi\\op.mpg\r\n.k\r\nstopped\r\n.\r\n");
    EXPECT_TRUE(g->ui.Timer3->enabled());
    ASSERT_TRUE(g.waitForMode(platform::MultimediaControl::modeStopped));
    g.repeatTick();
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modePlaying);
    // A second repeat while one runs changes nothing; k stops the repeat.
    g.click();
    EXPECT_EQ(g.message(), "loop\r\n");
    EXPECT_TRUE(g->ui.Timer3->enabled());
    g.click();
    EXPECT_EQ(g.message(), "stopped\r\n");
    EXPECT_FALSE(g->ui.Timer3->enabled());
}

TEST(Movies, APictureCommandClosesARepeatingMovie)
{
    MovieGame g(".l avi\\op.mpg\r\nloop\r\n.\r\n.c 1\r\npicture\r\n.\r\n");
    ASSERT_EQ(g.mode(), platform::MultimediaControl::modePlaying);
    g.click();
    EXPECT_EQ(g.message(), "picture\r\n");
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modeNotReady);
    EXPECT_TRUE(g->ui.Timer3->enabled());
    g.repeatTick();
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modeNotReady);
    EXPECT_EQ(decodePixel(g->ui.Picture1->client()->grab().toImage().pixel(320, 240)).tag, 1);
}

TEST(Movies, MusicClosingAllClosesTheMovieToo)
{
    MovieGame g(".g avi\\op.mpg\r\nwatching\r\n.\r\n");
    ASSERT_EQ(g.mode(), platform::MultimediaControl::modePlaying);
    g->state.midiOpen = true;
    g->runHandler("x", [&] { g->SoundBGM("m.mid"); });
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modeNotReady);
}

TEST(Movies, AMissingOrBrokenMovieShowsNothingAndTheStoryGoesOn)
{
    MovieGame g(".g avi\\none.mpg\r\none\r\n.\r\n.g broken.mpg\r\ntwo\r\n.\r\n");
    writeGameFile(g.folder.path(), "broken.mpg", std::string(4096, '\x5A'));
    EXPECT_EQ(g.message(), "one\r\n");
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modeNotReady);
    g.click();
    EXPECT_EQ(g.message(), "two\r\n");
    EXPECT_EQ(g.mode(), platform::MultimediaControl::modeNotReady);
    EXPECT_FALSE(g.host.programEnded());
}

} // namespace
