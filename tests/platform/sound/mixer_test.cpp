#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using platform::AudioSource;
using platform::Mixer;

namespace {

// Adds a fixed value to the left channel and its double to the right.
class ConstantSource : public AudioSource {
public:
    explicit ConstantSource(float value, platform::SoundKind sort = platform::SoundKind::Effects)
        : value(value), sort(sort)
    {
    }
    platform::SoundKind kind() const override { return sort; }
    void mix(float* stereo, int frames) override
    {
        ++calls;
        for (int i = 0; i < frames; ++i) {
            stereo[2 * i] += value;
            stereo[2 * i + 1] += 2 * value;
        }
    }
    float value;
    platform::SoundKind sort;
    int calls = 0;
};

// Samples that are no simple values: what comes out at the default levels must be them,
// bit for bit.
class NoiseSource : public AudioSource {
public:
    platform::SoundKind kind() const override { return platform::SoundKind::Music; }
    void mix(float* stereo, int frames) override
    {
        for (int i = 0; i < 2 * frames; ++i) {
            state = state * 1664525u + 1013904223u;
            stereo[i] += float(int(state >> 8) - (1 << 23)) / float(1 << 24) * 0.7f;
        }
    }
    std::uint32_t state = 1;
};

std::vector<float> render(Mixer& mixer, int frames)
{
    std::vector<float> out(std::size_t(2 * frames), 7.0f); // garbage the mixer must clear
    mixer.render(out.data(), frames);
    return out;
}

std::vector<float> stereoFrames(int frames, float left, float right)
{
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        out.insert(out.end(), {left, right});
    return out;
}

TEST(MixerTest, RendersSilenceWithNoSources)
{
    Mixer mixer;
    EXPECT_EQ(render(mixer, 64), stereoFrames(64, 0, 0));
}

TEST(MixerTest, SumsEverySourceOnceAndClampsTheResult)
{
    struct Case {
        float a;
        float b;
        float left;
        float right;
    };
    const Case cases[] = {
        {0.125f, 0.25f, 0.375f, 0.75f},
        {0.25f, 0.5f, 0.75f, 1.0f},   // right channel clipped
        {-0.5f, -0.25f, -0.75f, -1.0f},
        {0.75f, -0.25f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        ConstantSource a(c.a);
        ConstantSource b(c.b);
        mixer.addSource(&a);
        mixer.addSource(&b);
        mixer.addSource(&a); // a second add changes nothing
        EXPECT_EQ(render(mixer, 32), stereoFrames(32, c.left, c.right)) << c.a << " + " << c.b;
        EXPECT_EQ(a.calls, 1);
    }
}

TEST(MixerTest, RemovedSourceIsNoLongerPulled)
{
    Mixer mixer;
    ConstantSource a(0.25f);
    ConstantSource b(0.125f);
    mixer.addSource(&a);
    mixer.addSource(&b);
    mixer.removeSource(&a);
    EXPECT_EQ(render(mixer, 16), stereoFrames(16, 0.125f, 0.25f));
    EXPECT_EQ(a.calls, 0);
    mixer.removeSource(&a); // removing what is not there is harmless
    mixer.removeSource(&b);
    EXPECT_EQ(render(mixer, 16), stereoFrames(16, 0, 0));
}

} // namespace

using platform::SoundKind;

// Each kind of sound at its level times the master level, the others untouched; a level
// changed is reached over one buffer, and from the next on it is exact.
TEST(MixerTest, EachKindIsScaledByItsLevelAndTheMasterLevel)
{
    const SoundKind kinds[] = {SoundKind::Music, SoundKind::Effects, SoundKind::Voices, SoundKind::Movies};
    for (SoundKind kind : kinds) {
        for (float level : {0.0f, 0.25f, 1.0f}) {
            for (float master : {1.0f, 0.5f}) {
                SCOPED_TRACE(testing::Message() << int(kind) << " at " << level << ", master " << master);
                Mixer mixer;
                ConstantSource scaled(0.25f, kind);
                const SoundKind other = kind == SoundKind::Music ? SoundKind::Voices : SoundKind::Music;
                ConstantSource untouched(0.125f, other);
                mixer.addSource(&scaled);
                mixer.addSource(&untouched);
                mixer.setLevel(kind, level);
                mixer.setMasterLevel(master);
                render(mixer, 64); // the change, spread over a buffer
                const float left = 0.25f * level * master + 0.125f * master;
                EXPECT_EQ(render(mixer, 64), stereoFrames(64, left, 2 * left));
            }
        }
    }
}

TEST(MixerTest, AtTheDefaultLevelsTheSoundIsTheSourcesOwnBitForBit)
{
    Mixer mixer;
    NoiseSource played, same;
    mixer.addSource(&played);
    std::vector<float> expected(2 * 512, 0.0f);
    same.mix(expected.data(), 512);
    EXPECT_EQ(render(mixer, 512), expected);
    // Turned down and back up: once the way back is over, bit for bit again.
    mixer.setLevel(SoundKind::Music, 0.5f);
    render(mixer, 512);
    mixer.setLevel(SoundKind::Music, 1.0f);
    render(mixer, 512);
    std::vector<float> skipped(2 * 1024, 0.0f);
    same.mix(skipped.data(), 1024);
    std::fill(expected.begin(), expected.end(), 0.0f);
    same.mix(expected.data(), 512);
    EXPECT_EQ(render(mixer, 512), expected);
}

// A level changed while a sound plays moves there step by step across the buffer: no jump.
TEST(MixerTest, ALevelChangeGlidesWithoutAClick)
{
    Mixer mixer;
    ConstantSource tone(0.5f, SoundKind::Movies);
    mixer.addSource(&tone);
    render(mixer, 256);
    mixer.setLevel(SoundKind::Movies, 0.0f);
    const std::vector<float> out = render(mixer, 256);
    float previous = 0.5f;
    for (int i = 0; i < 256; ++i) {
        EXPECT_LE(previous - out[std::size_t(2 * i)], 0.5f / 256 + 1e-6f) << i;
        previous = out[std::size_t(2 * i)];
    }
    EXPECT_EQ(out[2 * 255], 0.0f);
}

// Muted, nothing is heard and every source goes on playing; unmuted, the levels are back.
TEST(MixerTest, AMuteSilencesAndKeepsTheSourcesPlaying)
{
    Mixer mixer;
    ConstantSource voice(0.25f, SoundKind::Voices);
    mixer.addSource(&voice);
    mixer.setLevel(SoundKind::Voices, 0.5f);
    mixer.setMuted(true);
    render(mixer, 64);
    EXPECT_EQ(render(mixer, 64), stereoFrames(64, 0, 0));
    EXPECT_EQ(voice.calls, 2);
    mixer.setMuted(false);
    render(mixer, 64);
    EXPECT_EQ(render(mixer, 64), stereoFrames(64, 0.125f, 0.25f));
    mixer.setLevel(SoundKind::Voices, 7.0f); // out of range: taken as the nearest
    EXPECT_EQ(mixer.level(SoundKind::Voices), 1.0f);
}
