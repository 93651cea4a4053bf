/*
 * Tests the movie decoder against small fixture movies. decodeAll drains decodeNext into one
 * DecodedMedia, and shades reduces each picture to the name of the colour at one point, so each
 * test can compare whole runs of pictures and sound. The tests cover picture order and timing,
 * scaling to an asked size, float stereo sound at the mixer's rate, seeking to the start and into
 * the middle, and the report given when the movie module cannot be loaded. The last test changes
 * an environment variable and the remembered module, and puts both back before it ends.
 */
#include "platform/media/movie_decoder.h"

#include "platform/errors.h"
#include "platform/media/movie_test_support.h"
#include "platform/sound/mixer.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using platform::DecodedMedia;
using platform::MovieDecoder;

namespace {

// Calls decodeNext until it returns false, moving each step's pictures and appending its samples
// onto one result.
DecodedMedia decodeAll(MovieDecoder& decoder)
{
    DecodedMedia all;
    DecodedMedia step;
    while (decoder.decodeNext(step)) {
        for (auto& frame : step.frames)
            all.frames.push_back(std::move(frame));
        all.sound.insert(all.sound.end(), step.sound.begin(), step.sound.end());
        // Step is emptied after each call so the next call's output is not appended on top of what
        // was already taken.
        step.clear();
    }
    return all;
}

// Samples each picture at (32, 24), the centre of the fixtures' 64×48 pictures.
std::vector<std::string> shades(const DecodedMedia& media)
{
    std::vector<std::string> result;
    for (const auto& frame : media.frames)
        result.push_back(movietest::shadeOf(frame.image.pixelColor(32, 24)));
    return result;
}

TEST(MovieDecoderTest, GivesEveryPictureInOrderFromTheMoviesStart)
{
    for (const char* name : {"tone.mpg", "silent.mpg"}) {
        MovieDecoder decoder(movietest::fixture(name));
        EXPECT_EQ(decoder.pictureSize(), QSize(64, 48)) << name;
        EXPECT_DOUBLE_EQ(decoder.frameDuration(), 0.04) << name;
        const DecodedMedia media = decodeAll(decoder);

        // Both fixtures hold fifteen pictures: five red, then five green, then five blue.
        std::vector<std::string> expected(5, "red");
        expected.insert(expected.end(), 5, "green");
        expected.insert(expected.end(), 5, "blue");
        EXPECT_EQ(shades(media), expected) << name;
        ASSERT_EQ(media.frames.size(), 15u) << name;
        // The program stream's 0.52 s start time is taken off; the last picture (drained
        // from the decoder at the end) is there too.
        EXPECT_LT(media.frames.front().time, 0.05) << name;
        // Fifteen pictures 0.04 s apart span 14 × 0.04 = 0.56 s from the first to the last.
        EXPECT_NEAR(media.frames.back().time - media.frames.front().time, 0.56, 0.001) << name;
        EXPECT_EQ(media.frames.front().image.format(), QImage::Format_RGB32) << name;
        DecodedMedia more;
        // Once the movie is drained, decodeNext keeps returning false and adds nothing.
        EXPECT_FALSE(decoder.decodeNext(more)) << name;
        EXPECT_TRUE(more.frames.empty() && more.sound.empty()) << name;
    }
}

TEST(MovieDecoderTest, ScalesThePicturesToTheSizeAskedFor)
{
    MovieDecoder decoder(movietest::fixture("silent.mpg"));
    decoder.setOutputSize(QSize(640, 480));
    const DecodedMedia media = decodeAll(decoder);
    ASSERT_EQ(media.frames.size(), 15u);
    const QImage& first = media.frames.front().image;
    EXPECT_EQ(first.size(), QSize(640, 480));
    // The scaled picture has the first picture's colour at both corners and at the centre.
    for (const QPoint& point : {QPoint(0, 0), QPoint(639, 479), QPoint(320, 240)})
        EXPECT_EQ(movietest::shadeOf(first.pixelColor(point)), "red") << point.x();
    // Scaling changes only the output; pictureSize still reports the movie's own size.
    EXPECT_EQ(decoder.pictureSize(), QSize(64, 48));
}

TEST(MovieDecoderTest, TheSoundIsFloatStereoAtTheMixersRate)
{
    MovieDecoder decoder(movietest::fixture("tone.mpg"));
    ASSERT_TRUE(decoder.hasSound());
    const DecodedMedia media = decodeAll(decoder);
    // The sound holds interleaved left and right samples, so the pair count divided by sampleRate
    // gives seconds.
    const double seconds = double(media.sound.size() / 2) / platform::Mixer::sampleRate;
    EXPECT_NEAR(seconds, 0.6, 0.03);
    float peak = 0;
    bool sidesAgree = true;
    for (std::size_t i = 0; i < media.sound.size(); i += 2) {
        peak = std::max(peak, std::abs(media.sound[i]));
        sidesAgree = sidesAgree && media.sound[i] == media.sound[i + 1];
    }
    EXPECT_GT(peak, 0.11f);
    EXPECT_LT(peak, 0.16f);
    EXPECT_TRUE(sidesAgree);

    EXPECT_FALSE(MovieDecoder(movietest::fixture("silent.mpg")).hasSound());
}

TEST(MovieDecoderTest, GoingBackToTheStartReplaysIdentically)
{
    MovieDecoder decoder(movietest::fixture("tone.mpg"));
    const DecodedMedia first = decodeAll(decoder);
    for (int round = 0; round < 2; ++round) {
        // Two rounds check that a seek to 0 also works after an earlier seek, not only after the
        // first full pass.
        ASSERT_TRUE(decoder.seek(0));
        const DecodedMedia again = decodeAll(decoder);
        ASSERT_EQ(again.frames.size(), first.frames.size()) << round;
        for (std::size_t i = 0; i < first.frames.size(); ++i) {
            EXPECT_EQ(again.frames[i].image, first.frames[i].image) << round << ": " << i;
            EXPECT_DOUBLE_EQ(again.frames[i].time, first.frames[i].time) << round << ": " << i;
        }
        EXPECT_EQ(again.sound, first.sound) << round;
    }
}

TEST(MovieDecoderTest, SeekingIntoTheMovieStartsThere)
{
    MovieDecoder decoder(movietest::fixture("tone.mpg"));
    ASSERT_TRUE(decoder.seek(0.3));
    const DecodedMedia media = decodeAll(decoder);
    ASSERT_FALSE(media.frames.empty());
    EXPECT_LE(media.frames.front().time, 0.3);
    // The first picture is the one that holds 0.3 s. At 0.04 s each, that is the eighth picture
    // (0.28 to 0.32), which falls among the green ones.
    EXPECT_GT(media.frames.front().time + decoder.frameDuration(), 0.3);
    EXPECT_EQ(shades(media).front(), "green");
    const double seconds = double(media.sound.size() / 2) / platform::Mixer::sampleRate;
    // The sound runs from the seek point to the end: 0.6 − 0.3 = 0.3 s.
    EXPECT_NEAR(seconds, 0.3, 0.03);
}

} // namespace

// Without its module the decoder says which movie could not be played and why, and the
// version report says there are no movies. Once the failure is forgotten, the next decoder
// looks for the module again (see movie_module_test.cpp for a failure that is kept).
TEST(MovieDecoderTest, AMissingModuleIsReportedWithTheMovieAndTheModule)
{
    // Drops any module an earlier test loaded, so this decoder looks for one again at the path set
    // next.
    platform::forgetMovieModule();
    qputenv("VNPLAYER_MOVIE_MODULE", "/nonexistent/vnplayer-movie.so");
    try {
        MovieDecoder decoder(movietest::fixture("tone.mpg"));
        ADD_FAILURE() << "a decoder without its module";
    } catch (const platform::GameError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("tone.mpg"), std::string::npos) << message;
        EXPECT_NE(message.find("/nonexistent/vnplayer-movie.so"), std::string::npos) << message;
    }
    // rfind from position 0 checks that the report begins with "(no movies: ".
    EXPECT_EQ(platform::movieModuleVersion().rfind("(no movies: ", 0), 0u);
    qunsetenv("VNPLAYER_MOVIE_MODULE");
    platform::forgetMovieModule();
    // With the variable unset and the failure forgotten, the module loads again and tone.mpg has
    // sound.
    EXPECT_TRUE(MovieDecoder(movietest::fixture("tone.mpg")).hasSound());
}
