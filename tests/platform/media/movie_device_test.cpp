#include "platform/media/movie_device.h"

#include "platform/errors.h"
#include "platform/media/movie_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using platform::MciMode;
using platform::MovieDevice;

namespace {

class MovieDeviceTest : public movietest::MovieFixture {
protected:
    MovieDeviceTest()
    {
        display->setWindow(stage.client());
        platform::registerMovieDevice(mci, mixer, display,
                                      movietest::manualTiming(clock, false));
    }

    // The loudest sample rendered so far, and whether left and right always agreed.
    float peak() const
    {
        float loudest = 0;
        for (float sample : rendered)
            loudest = std::max(loudest, std::abs(sample));
        return loudest;
    }
    bool sidesAgree() const
    {
        for (std::size_t i = 0; i + 1 < rendered.size(); i += 2) {
            if (rendered[i] != rendered[i + 1])
                return false;
        }
        return true;
    }

    std::shared_ptr<platform::MovieDisplay> display = std::make_shared<platform::MovieDisplay>();
};

TEST_F(MovieDeviceTest, TheServiceOpensMoviesByTheirExtensionInAnyCase)
{
    const std::string path = gamePath("AVI\\Tone.MPG");
    EXPECT_EQ(mci.send("open \"" + path + "\" alias film"), "");
    EXPECT_EQ(mci.send("status film mode"), "stopped");
    const int length = std::stoi(mci.send("status film length"));
    EXPECT_GT(length, 500);
    EXPECT_LT(length, 700);
    EXPECT_EQ(MovieDevice::decodingThreads(), 1);

    EXPECT_EQ(mci.send("play film from 0"), "");
    EXPECT_EQ(mci.send("status film mode"), "playing");
    EXPECT_TRUE(stageShows("red"));
    clock->advance(movietest::afterEnd);
    EXPECT_TRUE(movietest::eventually([&] { return mci.send("status film mode") == "stopped"; }));

    EXPECT_EQ(mci.send("close film"), "");
    EXPECT_EQ(MovieDevice::decodingThreads(), 0);
    EXPECT_EQ(stageShade(), "stage");
}

TEST_F(MovieDeviceTest, ClosingAllClosesEveryMovie)
{
    for (const char* alias : {"one", "two"})
        ASSERT_EQ(mci.send("open \"" + gamePath("avi\\tone.mpg") + "\" alias " + alias), "");
    mci.send("play one");
    ASSERT_TRUE(stageShows("red"));
    EXPECT_EQ(MovieDevice::decodingThreads(), 2);

    EXPECT_EQ(mci.send("close all"), "");
    EXPECT_EQ(MovieDevice::decodingThreads(), 0);
    EXPECT_EQ(stageShade(), "stage");
    EXPECT_EQ(mci.send("status one mode").rfind("error: ", 0), 0u);
}

TEST_F(MovieDeviceTest, OpeningWhatIsNotAMovieThrowsAndLeavesNothingRunning)
{
    temp.makeFile("junk.mpg", std::string(5000, '\x47'));
    const std::filesystem::path files[] = {temp.at("absent.mpg"), temp.at("junk.mpg"),
                                           movietest::fixture("make_fixtures.sh")};
    for (const auto& file : files) {
        EXPECT_THROW(MovieDevice(file, mixer, stage.client()), platform::GameError) << file;
        EXPECT_EQ(MovieDevice::decodingThreads(), 0) << file;
    }
    std::vector<float> buffer(2 * 256, 0.0f);
    mixer.render(buffer.data(), 256);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](float s) { return s == 0; }));
}

// The wall clock stands still here: only the sound the mixer plays moves the pictures on.
TEST_F(MovieDeviceTest, TheSoundReachesTheMixerAndPacesThePictures)
{
    MovieDevice device(movietest::fixture("tone.mpg"), mixer, stage.client(),
                       movietest::manualTiming(clock, true));
    device.play(0);
    ASSERT_TRUE(stageShows("red"));
    // Half way through the sound the pictures are half way through too, and the sound
    // goes on.
    EXPECT_TRUE(movietest::eventually([&] {
        render(256);
        return stageShade() == "green";
    })) << stageShade();
    const std::size_t heard = rendered.size();
    render(256);
    EXPECT_TRUE(std::any_of(rendered.begin() + std::ptrdiff_t(heard), rendered.end(),
                            [](float sample) { return sample != 0; }));
    EXPECT_TRUE(movietest::eventually([&] {
        render(256);
        return stageShade() == "blue";
    })) << stageShade();
    // The mono tone (amplitude 1/8) comes out on both sides at full level, not 3 dB down.
    EXPECT_GT(peak(), 0.11f);
    EXPECT_LT(peak(), 0.16f);
    EXPECT_TRUE(sidesAgree());
    EXPECT_EQ(device.mode(), MciMode::Playing);

    // The sound runs out at 0.6 s; from there the wall clock carries the last picture to
    // its end at 0.615 s.
    EXPECT_TRUE(movietest::eventually([&] {
        render(1024);
        clock->advance(0.01);
        return device.mode() == MciMode::Stopped;
    }));
    device.close();
    rendered.clear();
    render(1024);
    EXPECT_EQ(peak(), 0.0f) << "a closed movie leaves the mixer";
}

TEST_F(MovieDeviceTest, StopSilencesTheSoundAtOnceAndPlayResumesIt)
{
    MovieDevice device(movietest::fixture("tone.mpg"), mixer, nullptr,
                       movietest::manualTiming(clock, true));
    device.play(0);
    ASSERT_TRUE(movietest::eventually([&] {
        render(256);
        return peak() > 0.05f;
    }));
    device.stop();
    rendered.clear();
    render(4096);
    EXPECT_EQ(peak(), 0.0f);

    device.play(std::nullopt);
    EXPECT_TRUE(movietest::eventually([&] {
        render(256);
        return peak() > 0.05f;
    }));
}

} // namespace

// A movie opened ahead is what the next device on its file plays, and only while the file
// is as it was: a file changed, gone or broken since is opened, or refused, as it is now.
TEST_F(MovieDeviceTest, AMovieOpenedAheadIsTakenOverOnlyWhileItsFileIsUnchanged)
{
    const std::filesystem::path file = temp.at("ahead.mpg");
    const QSize size = stage.client()->size();
    const auto heard = [&](MovieDevice& device) {
        device.play(0);
        rendered.clear();
        return movietest::eventually([&] {
            render(256);
            return peak() > 0.05f;
        });
    };
    temp.makeFile("ahead.mpg", movietest::fixtureBytes("tone.mpg"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(platform::prepareMovie(file, size));
    {
        MovieDevice device(file, mixer, stage.client(), movietest::manualTiming(clock, true));
        EXPECT_FALSE(platform::moviePrepared()) << "taken over";
        EXPECT_TRUE(stageShows("stage")) << "nothing shown before play";
        EXPECT_TRUE(heard(device));
        EXPECT_TRUE(stageShows("red"));
        EXPECT_GT(device.lengthMs(), 500);
    }
    // Prepared at another size: let go, and the file opened at the window's.
    EXPECT_TRUE(platform::prepareMovie(file, QSize(32, 24)));
    {
        MovieDevice device(file, mixer, stage.client());
        EXPECT_FALSE(platform::moviePrepared());
        device.play(0);
        EXPECT_TRUE(stageShows("red"));
    }
    // Rewritten as the silent movie after it was read: the silent one plays.
    EXPECT_TRUE(platform::prepareMovie(file, size));
    temp.makeFile("ahead.mpg", movietest::fixtureBytes("silent.mpg"));
    {
        MovieDevice device(file, mixer, stage.client(), movietest::manualTiming(clock, true));
        device.play(0);
        EXPECT_TRUE(stageShows("red"));
        rendered.clear();
        render(4096);
        EXPECT_EQ(peak(), 0.0f) << "the tone opened ahead is not what plays";
    }
    // Broken or gone after it was read: refused as a file never read ahead is.
    for (const bool gone : {false, true}) {
        temp.makeFile("ahead.mpg", movietest::fixtureBytes("tone.mpg"));
        ASSERT_TRUE(platform::prepareMovie(file, size));
        if (gone)
            std::filesystem::remove(file);
        else
            temp.makeFile("ahead.mpg", std::string(5000, '\x47'));
        EXPECT_THROW(MovieDevice(file, mixer, stage.client()), platform::GameError) << gone;
        EXPECT_FALSE(platform::moviePrepared());
    }
    // What does not open ahead is kept back for the device to report.
    temp.makeFile("ahead.mpg", std::string(5000, '\x47'));
    EXPECT_FALSE(platform::prepareMovie(file, size));
    EXPECT_FALSE(platform::prepareMovie(temp.at("absent.mpg"), size));
    EXPECT_FALSE(platform::moviePrepared());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(MovieDevice::decodingThreads(), 0);
}
