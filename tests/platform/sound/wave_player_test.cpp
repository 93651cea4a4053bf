/*
 * Checks WavePlayer by pulling its sound through a Mixer it is attached to: each test writes PCM
 * bytes with the wavetest helpers, or uses a committed ADPCM fixture, starts it with playOnce or
 * playLooped, then renders buffers and compares each left sample with the source sample divided by
 * 32768. The fixture owns a temporary folder, a mixer and a player bound to it. The background
 * subclass adds a second mixer and player, built with true, and checks its output against the
 * player that converts on the spot.
 */
#include "platform/sound/wave_player.h"

#include "platform/files/file_fixture.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wave_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using platform::Mixer;
using platform::WavePlayer;

namespace {

// The committed ADPCM files, made by tests/fixtures/audio/make_fixtures.sh.
std::filesystem::path fixture(const char* name)
{
    return std::filesystem::path(VNPLAYER_SOURCE_DIR) / "tests" / "fixtures" / "audio" / name;
}

// A small file (160 kB of 8-bit mono at 100 Hz) whose conversion to float stereo at
// 44100 Hz would need thousands of times its size: more than the player takes on.
std::string hugeWhenConverted()
{
    // 128 is the 8-bit midpoint, so the file is silent. 160000 frames at 100 Hz last 1600 s, which
    // is 70 560 000 frames at 44100 Hz; at two 4-byte floats each that is about 564 MB, roughly
    // 3500 times the file.
    return wavetest::pcmWave(100, 1, 8, std::vector<int>(160000, 128));
}

class WavePlayerTest : public testing::Test {
protected:
    filetest::TempFolder temp;
    Mixer mixer;
    // Members are built in declaration order, so the mixer exists before the player that takes it
    // and outlives it.
    WavePlayer player{mixer};

    std::filesystem::path write(const std::string& name, const std::string& bytes)
    {
        temp.makeFile(name, bytes);
        return temp.at(name);
    }

    // Renders `frames` frames; returns the left channel and checks the right is the same.
    std::vector<float> render(int frames)
    {
        // Filled with 9.0 so any sample the mixer fails to overwrite shows up as a mismatch.
        std::vector<float> stereo(std::size_t(2 * frames), 9.0f);
        mixer.render(stereo.data(), frames);
        std::vector<float> left;
        for (int i = 0; i < frames; ++i) {
            // Every file here is mono, so both channels must carry the same value.
            EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
            left.push_back(stereo[2 * i]);
        }
        return left;
    }
};

TEST_F(WavePlayerTest, PlaysOnceAtUnityThenStopsByItself)
{
    std::vector<int> samples;
    for (int i = 0; i < 3000; ++i)
        samples.push_back((i % 200 - 100) * 300);
    ASSERT_TRUE(player.playOnce(write("once.wav", wavetest::pcmWave(44100, 1, 16, samples))));
    EXPECT_EQ(player.lengthFrames(), 3000u);
    std::vector<float> out;
    for (int buffer = 0; buffer < 3; ++buffer) {
        EXPECT_TRUE(player.playing()) << "buffer " << buffer;
        const std::vector<float> part = render(1024);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(player.playing());
    for (int i = 0; i < 3072; ++i) {
        const float expected = i < 3000 ? float(samples[std::size_t(i)]) / 32768 : 0.0f;
        ASSERT_FLOAT_EQ(out[std::size_t(i)], expected) << "frame " << i;
    }
    EXPECT_EQ(render(1024), std::vector<float>(1024, 0.0f));
}

TEST_F(WavePlayerTest, LoopedSoundWrapsAround)
{
    std::vector<int> samples;
    // The values go up to 27960. Two buffers are 2048 frames, which is the 700-frame file twice
    // plus 648 frames, so frame i must equal sample i % 700.
    for (int i = 0; i < 700; ++i)
        samples.push_back(i * 40);
    ASSERT_TRUE(player.playLooped(write("loop.wav", wavetest::pcmWave(44100, 1, 16, samples))));
    std::vector<float> out = render(1024);
    const std::vector<float> more = render(1024);
    out.insert(out.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], float(samples[i % 700]) / 32768) << "frame " << i;
    EXPECT_TRUE(player.playing());
}

TEST_F(WavePlayerTest, ANewSoundCutsOffTheOldOne)
{
    ASSERT_TRUE(player.playLooped(write("a.wav", wavetest::constantWave(5000, 8192))));
    // 8192 / 32768 = 0.25; the new sound's -16384 gives -0.5, and frame 1500 is the first past its
    // end.
    EXPECT_FLOAT_EQ(render(1024).back(), 0.25f);
    ASSERT_TRUE(player.playOnce(write("b.wav", wavetest::constantWave(1500, -16384))));
    EXPECT_EQ(player.lengthFrames(), 1500u);
    const std::vector<float> out = render(2048);
    EXPECT_FLOAT_EQ(out[0], -0.5f) << "the new sound starts at once, alone";
    EXPECT_FLOAT_EQ(out[1499], -0.5f);
    EXPECT_FLOAT_EQ(out[1500], 0.0f) << "and the old one does not come back";
    EXPECT_FALSE(player.playing());
}

TEST_F(WavePlayerTest, StopSilencesAtOnce)
{
    ASSERT_TRUE(player.playLooped(write("a.wav", wavetest::constantWave(5000, 8192))));
    render(100);
    player.stop();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(render(1024), std::vector<float>(1024, 0.0f));
}

TEST_F(WavePlayerTest, AFileThatCannotBePlayedPlaysNothing)
{
    // The missing file is never written. The 30-byte cut ends inside the 16-byte format chunk,
    // which spans bytes 20 to 35.
    const std::filesystem::path bad[] = {
        temp.at("missing.wav"),
        write("text.wav", "This is not a wave file."),
        write("cut.wav", wavetest::constantWave(1000, 100).substr(0, 30)),
        write("empty.wav", ""),
        write("huge.wav", hugeWhenConverted()),
    };
    for (const std::filesystem::path& file : bad) {
        SCOPED_TRACE(file);
        // A looped sound is started first on each pass, so the test can show that a refused file
        // still stops it.
        ASSERT_TRUE(player.playLooped(write("a.wav", wavetest::constantWave(5000, 8192))));
        EXPECT_FALSE(player.playOnce(file));
        EXPECT_FALSE(player.playing());
        EXPECT_EQ(player.lengthFrames(), 0u);
        EXPECT_EQ(render(256), std::vector<float>(256, 0.0f)) << "the old sound was cut off";
        EXPECT_FALSE(player.playLooped(file));
        EXPECT_FALSE(player.playing());
    }
}

TEST_F(WavePlayerTest, OtherFormatsDecodeToTheirLengthAtTheMixerRate)
{
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::size_t frames;
    };
    // Unsigned 0xC0 is 192, which is (192 - 128) / 128 = 0.5. At 11025 Hz, 1000 frames become 4000
    // at 44100 Hz (times four), and 500 stereo frames at 22050 Hz become 1000.
    const std::vector<int> bytes8(1000, 0xC0);
    std::vector<int> stereo16;
    for (int i = 0; i < 500; ++i)
        stereo16.insert(stereo16.end(), {8192, -8192});
    const Case cases[] = {
        {"8-bit mono 11025 Hz", write("u8.wav", wavetest::pcmWave(11025, 1, 8, bytes8)), 4000},
        {"16-bit stereo 22050 Hz", write("s16.wav", wavetest::pcmWave(22050, 2, 16, stereo16)),
         1000},
        {"IMA-ADPCM mono 22050 Hz", fixture("tone_ima_adpcm.wav"), 4410},
        {"MS-ADPCM mono 22050 Hz", fixture("tone_ms_adpcm.wav"), 4410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(player.playOnce(c.file));
        EXPECT_EQ(player.lengthFrames(), c.frames);
        // The 64 extra frames run past the end, so the player must have noticed that it finished.
        std::vector<float> stereo(2 * c.frames + 2 * 64, 0.0f);
        mixer.render(stereo.data(), int(c.frames) + 64);
        float peak = 0;
        for (float sample : stereo)
            peak = std::max(peak, std::abs(sample));
        EXPECT_GT(peak, 0.1f);
        EXPECT_FALSE(player.playing()) << "over once its length has been mixed";
    }
}

TEST_F(WavePlayerTest, EightBitMonoKeepsItsLevelInBothChannels)
{
    ASSERT_TRUE(player.playOnce(write("u8.wav", wavetest::pcmWave(11025, 1, 8,
                                                                   std::vector<int>(1000, 0xC0)))));
    const std::vector<float> out = render(4000); // render() checks left equals right
    // Frame 2000 lies well inside the 4000 converted frames, away from either end. The tolerance
    // allows for rounding in the 8-bit to float conversion.
    EXPECT_NEAR(out[2000], 0.5f, 1e-3f);
}

// The player converts in the background: the answer comes at once, as converting on the
// spot would give it, and the sound plays alike from the first buffer mixed after it is
// ready. lengthFrames() waits for the conversion, which makes the order certain here.
class WavePlayerInBackgroundTest : public WavePlayerTest {
protected:
    Mixer backgroundMixer;
    // A mixer of its own keeps this player's output apart from the fixture's player, so each can
    // be rendered and compared separately.
    WavePlayer background{backgroundMixer, true};

    std::vector<float> renderBackground(int frames)
    {
        std::vector<float> stereo(std::size_t(2 * frames), 9.0f);
        backgroundMixer.render(stereo.data(), frames);
        return stereo;
    }
};

TEST_F(WavePlayerInBackgroundTest, PlaysAsAConversionOnTheSpotDoes)
{
    const std::filesystem::path file = fixture("tone_ima_adpcm.wav");
    ASSERT_TRUE(player.playOnce(file));
    ASSERT_TRUE(background.playOnce(file));
    EXPECT_TRUE(background.playing());
    EXPECT_EQ(background.lengthFrames(), player.lengthFrames());
    std::vector<float> expected(2 * 5000, 9.0f);
    // Both buffers start at 9.0 and are compared whole and interleaved. Frames past the sound's
    // end must therefore be cleared identically as well.
    mixer.render(expected.data(), 5000);
    EXPECT_EQ(renderBackground(5000), expected);
    EXPECT_FALSE(background.playing());
}

TEST_F(WavePlayerInBackgroundTest, OnlyTheLatestRequestPlays)
{
    ASSERT_TRUE(background.playLooped(write("a.wav", wavetest::constantWave(5000, 8192))));
    // Two requests in a row; only the later one may ever be heard. The indexes are doubled because
    // renderBackground returns interleaved stereo.
    ASSERT_TRUE(background.playOnce(write("b.wav", wavetest::constantWave(1500, -16384))));
    EXPECT_EQ(background.lengthFrames(), 1500u);
    const std::vector<float> out = renderBackground(2048);
    EXPECT_FLOAT_EQ(out[0], -0.5f);
    EXPECT_FLOAT_EQ(out[2 * 1499], -0.5f);
    EXPECT_FLOAT_EQ(out[2 * 1500], 0.0f) << "the looped sound never comes";

    // A request followed at once by stop(): twenty silent buffers show that a conversion finishing
    // late does not start playing.
    ASSERT_TRUE(background.playLooped(write("c.wav", wavetest::constantWave(5000, 8192))));
    background.stop();
    EXPECT_FALSE(background.playing());
    EXPECT_EQ(background.lengthFrames(), 0u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(renderBackground(1024), std::vector<float>(2048, 0.0f)) << "buffer " << i;
}

TEST_F(WavePlayerInBackgroundTest, AFileThatCannotBePlayedIsRefusedAtOnce)
{
    // The empty file is not included here, and the missing file cannot go through write(), so it
    // is checked on its own after the loop.
    for (const std::string& bytes : {std::string("This is not a wave file."),
                                     wavetest::constantWave(1000, 100).substr(0, 30),
                                     hugeWhenConverted()}) {
        ASSERT_TRUE(background.playLooped(write("a.wav", wavetest::constantWave(5000, 8192))));
        EXPECT_FALSE(background.playOnce(write("bad.wav", bytes)));
        EXPECT_FALSE(background.playing());
        // 256 frames come back as 512 interleaved samples.
        EXPECT_EQ(renderBackground(256), std::vector<float>(512, 0.0f)) << "the old sound was cut off";
    }
    EXPECT_FALSE(background.playOnce(temp.at("missing.wav")));
}

} // namespace
