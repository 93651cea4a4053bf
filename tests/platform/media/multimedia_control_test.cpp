/*
 * Drives MultimediaControl the way the game does, through its string commands and public
 * properties, and checks what reaches the MCI service log, what Mode() reports and what the stage
 * shows. The control is bound to the fixture's service, mixer and a manual clock that does not
 * follow the sound, so the pictures move only when clockTo or clock->advance moves that clock.
 * mediaTime records how far the clock has gone since the last start, which lets clockTo take movie
 * times measured from the start. The last test builds a control with no service at all.
 */
#include "platform/media/multimedia_control.h"

#include "platform/media/movie_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using movietest::afterEnd;
using movietest::blueTime;
using movietest::greenTime;
using movietest::redTime;
using platform::MultimediaControl;

namespace {

// The control as the game drives it, paced by a manual wall clock (the sound does not lead,
// so nothing needs the mixer rendered).
class MultimediaControlTest : public movietest::MovieFixture {
protected:
    // The game's movie start, step by step.
    void startMovie(const std::string& relative, QWidget* display)
    {
        // Closing first lets startMovie be used on a control that already holds a movie, as the
        // close-all test does when it starts again.
        control.command("Close");
        control.DeviceType = "mpegvideo";
        control.FileName = gamePath(relative);
        control.hWndDisplay = display;
        control.setPropertyById(40, false);
        // DeviceType, FileName and hWndDisplay are all assigned before Open, the order the game
        // uses.
        control.command("Open");
        control.command("Sound");
        control.Wait = true;
        // Prev before Play starts from the first picture; the second test expects "play MMCTL1
        // from 0" in the log after this sequence.
        control.command("Prev");
        control.command("Play");
    }

    // Moves the movie's clock on to `time` (seconds from where it last started).
    void clockTo(double time)
    {
        // Advances only by the difference: with mediaTime at 0.1 and time 0.3, the clock moves 0.2
        // s and the movie stands at 0.3 s from its start.
        clock->advance(time - mediaTime);
        mediaTime = time;
    }

    // Starts the silent movie on the stage and waits for its first picture.
    void startOnStage()
    {
        startMovie("avi\\silent.mpg", stage.client());
        ASSERT_TRUE(stageShows("red"));
        // Zeroed only once the first picture shows; the clock has not moved meanwhile, so later
        // clockTo calls count from the movie's start.
        mediaTime = 0;
    }

    // True when any logged command equals `command` exactly, so the text must match in case and in
    // spacing.
    bool logHas(const std::string& command) const
    {
        const auto& log = mci.log();
        return std::any_of(log.begin(), log.end(), [&](const platform::LogEntry& entry) {
            return entry.command == command;
        });
    }

    // Polls Mode() while processing events, up to the limit of eventually, because the change
    // after the movie ends is not seen at once.
    bool modeBecomes(int mode) const
    {
        return movietest::eventually([&] { return control.Mode() == mode; });
    }

    // Attached at construction; followSound false means the manual wall clock alone paces the
    // pictures, so no test here renders the mixer.
    MultimediaControl control{mci, mixer, movietest::manualTiming(clock, false)};
    // Movie time the clock has been moved to since the last start; tests that restart the movie
    // set it back to 0 by hand.
    double mediaTime = 0;
};

TEST_F(MultimediaControlTest, NothingIsOpenAtFirst)
{
    // 524 is what Mode() reports with nothing open, here and also after Close or after a failed
    // Open.
    EXPECT_EQ(control.Mode(), 524);
    EXPECT_FALSE(control.isOpen());
    EXPECT_EQ(platform::MovieDevice::decodingThreads(), 0);
}

TEST_F(MultimediaControlTest, PlaysThePicturesAtTheMoviesPaceOverTheWholeStage)
{
    startOnStage();
    // The mpegvideo type and the alias MMCTL1 come from the control itself, and the log is matched
    // word for word.
    const std::string open = "open \"" + gamePath("avi\\silent.mpg")
        + "\" type mpegvideo alias MMCTL1";
    EXPECT_TRUE(logHas(open));
    EXPECT_TRUE(logHas("play MMCTL1 from 0"));
    // 526 is the mode while playing; it must hold through every colour step below.
    EXPECT_EQ(control.Mode(), 526);
    // The picture lets the mouse through to the stage.
    EXPECT_EQ(stage.client()->childAt(320, 240), nullptr);

    const struct {
        double time;
        const char* shade;
    } steps[] = {{redTime, "red"}, {greenTime, "green"}, {blueTime, "blue"}};
    for (const auto& step : steps) {
        clockTo(step.time);
        EXPECT_TRUE(stageShows(step.shade)) << step.time << " s shows " << stageShade();
        EXPECT_EQ(control.Mode(), 526) << step.time;
    }

    clockTo(afterEnd);
    // Past the end the mode becomes 525, the same value Stop gives, while the last picture is left
    // on the stage.
    EXPECT_TRUE(modeBecomes(525));
    EXPECT_EQ(stageShade(), "blue") << "the last picture stays";
}

TEST_F(MultimediaControlTest, PrevAndPlayStartAgainFromTheFirstPicture)
{
    startOnStage();
    // Twice round the game's loop: the 100 ms timer sees 525, goes back and plays again.
    for (int round = 0; round < 2; ++round) {
        clockTo(afterEnd);
        ASSERT_TRUE(modeBecomes(525)) << round;
        control.command("Prev");
        // Lower-case "play" is accepted as well as "Play".
        control.command("play");
        EXPECT_EQ(control.Mode(), 526);
        // The restart counts movie time from zero again, so mediaTime is reset before
        // clockTo(blueTime) moves the clock on by the whole 0.5 s.
        mediaTime = 0;
        EXPECT_TRUE(stageShows("red")) << round << ": " << stageShade();
        clockTo(blueTime);
        EXPECT_TRUE(stageShows("blue")) << round;
    }
}

TEST_F(MultimediaControlTest, StopKeepsThePictureAndPlayGoesOnFromThere)
{
    startOnStage();
    clockTo(redTime);
    control.command("Stop");
    EXPECT_EQ(control.Mode(), 525);
    // Time passes while stopped: neither the picture nor the movie's place moves.
    clock->advance(1.0);
    // Gives the display 50 ms of event processing, in which a moved picture would have arrived.
    QTest::qWait(50);
    EXPECT_EQ(stageShade(), "red");
    EXPECT_EQ(control.Mode(), 525);

    control.command("Play");
    EXPECT_EQ(control.Mode(), 526);
    // The 1 s that passed while stopped is not counted: 0.2 s more carries the movie from 0.1 s to
    // 0.3 s.
    clock->advance(greenTime - redTime);
    EXPECT_TRUE(stageShows("green")) << stageShade();
    EXPECT_EQ(control.Mode(), 526);
}

TEST_F(MultimediaControlTest, CloseTakesThePictureAwayAndLeavesTheControlQuiet)
{
    startOnStage();
    clockTo(greenTime);
    ASSERT_TRUE(stageShows("green"));

    control.command("Close");
    EXPECT_EQ(control.Mode(), 524);
    EXPECT_FALSE(control.isOpen());
    EXPECT_EQ(stageShade(), "stage");
    EXPECT_EQ(platform::MovieDevice::decodingThreads(), 0);

    // Later commands, in any case, reach nothing.
    const std::size_t logged = mci.log().size();
    // Each command still returns true after Close; the log size check below shows that none of
    // them reached the service.
    for (const char* name : {"play", "PLAY", "Stop", "Prev", "Sound", "close"})
        EXPECT_TRUE(control.command(name)) << name;
    clockTo(afterEnd);
    QTest::qWait(20);
    EXPECT_EQ(mci.log().size(), logged);
    EXPECT_EQ(control.Mode(), 524);
    EXPECT_EQ(stageShade(), "stage");
}

TEST_F(MultimediaControlTest, CloseAllSentToTheServiceClosesTheMovie)
{
    startOnStage();
    // "close all" goes straight to the service rather than through the control, yet the control
    // sees its device gone and reports 524.
    EXPECT_EQ(mci.send("close all"), "");
    EXPECT_EQ(control.Mode(), 524);
    EXPECT_EQ(stageShade(), "stage");
    EXPECT_EQ(platform::MovieDevice::decodingThreads(), 0);

    control.command("Prev");
    control.command("Play");
    EXPECT_EQ(control.Mode(), 524);
    clockTo(greenTime);
    QTest::qWait(20);
    EXPECT_EQ(stageShade(), "stage");

    // The control opens again afterwards.
    startOnStage();
    EXPECT_EQ(control.Mode(), 526);
}

TEST_F(MultimediaControlTest, OpenFailsSilentlyForWhatIsNotAMovie)
{
    temp.makeFile("my game/Avi/empty.mpg", "");
    temp.makeFile("my game/Avi/text.mpg", std::string(3000, 'x'));
    temp.makeFile("my game/Avi/cut.mpg", movietest::fixtureBytes("tone.mpg").substr(0, 40));
    temp.makeFile("my game/Avi/notes.avi", "RIFF\x10\x00\x00\x00" "AVI junk");
    // Each case pairs a file with a device type; the WaveAudio case names a real movie, so there
    // the type alone must make Open fail.
    const struct {
        const char* name;
        const char* deviceType;
    } cases[] = {
        {"avi\\missing.mpg", "mpegvideo"}, {"avi\\empty.mpg", "mpegvideo"},
        {"avi\\text.mpg", "mpegvideo"},    {"avi\\cut.mpg", "mpegvideo"},
        {"avi\\notes.avi", "mpegvideo"},   {"avi\\silent.mpg", "WaveAudio"},
    };
    for (const auto& c : cases) {
        control.DeviceType = c.deviceType;
        control.FileName = gamePath(c.name);
        control.hWndDisplay = stage.client();
        // Open neither throws nor opens, and the Prev and Play that follow must add nothing to the
        // log.
        EXPECT_NO_THROW(control.command("Open")) << c.name;
        EXPECT_FALSE(control.isOpen()) << c.name;
        EXPECT_EQ(platform::MovieDevice::decodingThreads(), 0) << c.name;
        const std::size_t logged = mci.log().size();
        control.command("Prev");
        control.command("Play");
        EXPECT_EQ(control.Mode(), 524) << c.name;
        EXPECT_EQ(mci.log().size(), logged) << c.name;
        EXPECT_EQ(stageShade(), "stage") << c.name;
    }
}

TEST_F(MultimediaControlTest, AMovieCutShortPlaysWhatItHasAndEnds)
{
    const std::string whole = movietest::fixtureBytes("tone.mpg");
    // Half the bytes of tone.mpg still open and show red; 5 s of clock is far past the whole
    // movie, so it must end on what it has.
    temp.makeFile("my game/Avi/half.mpg", whole.substr(0, whole.size() / 2));
    startMovie("avi\\half.mpg", stage.client());
    ASSERT_TRUE(control.isOpen());
    EXPECT_TRUE(stageShows("red"));
    clock->advance(5.0);
    EXPECT_TRUE(modeBecomes(525));
    control.command("Close");
    EXPECT_EQ(platform::MovieDevice::decodingThreads(), 0);
}

TEST_F(MultimediaControlTest, WithoutADisplayTheMoviePlaysUnseen)
{
    // With a null display the movie plays and ends, and the stage keeps its own picture.
    startMovie("avi\\silent.mpg", nullptr);
    EXPECT_EQ(control.Mode(), 526);
    clock->advance(afterEnd);
    EXPECT_TRUE(modeBecomes(525));
    EXPECT_EQ(stageShade(), "stage");
}

TEST_F(MultimediaControlTest, AControlAttachedAfterItWasMadePlaysLikeAnother)
{
    // Made without a service, the control ignores Open until attach supplies the service, mixer
    // and timing; then the same properties open the movie.
    MultimediaControl later;
    later.DeviceType = "mpegvideo";
    later.FileName = gamePath("avi\\silent.mpg");
    later.hWndDisplay = stage.client();
    later.command("Open");
    EXPECT_FALSE(later.isOpen());

    later.attach(mci, mixer, movietest::manualTiming(clock, false));
    later.command("Open");
    later.command("Play");
    EXPECT_EQ(later.Mode(), 526);
    EXPECT_TRUE(stageShows("red"));
    later.command("Close");
    EXPECT_EQ(stageShade(), "stage");
}

// A control never attached returns true for every known command and false for an unknown one, and
// keeps its properties as set.
TEST(MultimediaControlWithoutService, KeepsItsPropertiesAndOpensNothing)
{
    MultimediaControl control;
    control.DeviceType = "mpegvideo";
    control.FileName = "/nowhere\\op.mpg";
    for (const char* name : {"Open", "Play", "Stop", "Prev", "Sound", "Close"})
        EXPECT_TRUE(control.command(name)) << name;
    EXPECT_FALSE(control.command("Eject"));
    EXPECT_EQ(control.Mode(), 524);
    EXPECT_EQ(control.DeviceType, "mpegvideo");
}

} // namespace
