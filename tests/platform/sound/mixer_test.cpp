#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <vector>

using platform::AudioSource;
using platform::Mixer;

namespace {

// Adds a fixed value to the left channel and its double to the right.
class ConstantSource : public AudioSource {
public:
    explicit ConstantSource(float value) : value(value) {}
    void mix(float* stereo, int frames) override
    {
        ++calls;
        for (int i = 0; i < frames; ++i) {
            stereo[2 * i] += value;
            stereo[2 * i + 1] += 2 * value;
        }
    }
    float value;
    int calls = 0;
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
