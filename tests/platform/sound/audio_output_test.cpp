/*
 * Opens AudioOutput on a mixer with SDL_AUDIODRIVER set for each test, and checks which driver
 * ends up in use, that the device pulls frames from the mixer's sources, and that a failing driver
 * leaves an open but silent output on the dummy driver. DriverVariable puts the variable back when
 * the test ends. CountingSource counts pulls under a mutex because mix runs in the audio callback
 * while the test waits on a condition variable.
 */
#include "platform/sound/audio_output.h"

#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

using platform::AudioOutput;
using platform::Mixer;

namespace {

// Sets SDL_AUDIODRIVER for one test and puts back what was there.
class DriverVariable {
public:
    explicit DriverVariable(const char* value)
    {
        // Only a variable that was set is remembered; one that was unset is unset again in the
        // destructor rather than left as an empty string.
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            previous = old;
        setenv("SDL_AUDIODRIVER", value, 1);
    }
    ~DriverVariable()
    {
        if (previous)
            setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> previous;
};

// Counts the frames the device pulls, and lets a test wait for the first pull.
class CountingSource : public platform::AudioSource {
public:
    platform::SoundKind kind() const override { return platform::SoundKind::Effects; }
    void mix(float*, int frames) override
    {
        std::lock_guard guard(mutex);
        pulled += frames;
        pulledOnce.notify_all();
    }

    bool waitForPull()
    {
        std::unique_lock guard(mutex);
        // Waits at most 10 s; the predicate covers a pull made before the wait began and spurious
        // wakes.
        return pulledOnce.wait_for(guard, std::chrono::seconds(10), [&] { return pulled > 0; });
    }

private:
    std::mutex mutex;
    std::condition_variable pulledOnce;
    long pulled = 0;
};

TEST(AudioOutputTest, OpensTheDummyDriverAndPullsTheMixer)
{
    DriverVariable driver("dummy");
    Mixer mixer;
    CountingSource source;
    mixer.addSource(&source);
    {
        AudioOutput output(mixer);
        EXPECT_TRUE(output.isOpen());
        EXPECT_FALSE(output.silent()) << "the driver asked for is the one in use";
        EXPECT_EQ(output.driverName(), "dummy");
        // An event, not a measurement: the callback runs within a buffer of real time.
        EXPECT_TRUE(source.waitForPull());
    }
    // The output is destroyed at the end of the block before the source is removed, so no callback
    // can still be mixing it.
    mixer.removeSource(&source);
}

TEST(AudioOutputTest, FallsBackToSilenceWhenTheDriverFails)
{
    DriverVariable driver("no-such-driver");
    Mixer mixer;
    AudioOutput output(mixer);
    EXPECT_TRUE(output.silent());
    // After the named driver fails, the output still reports open, on the dummy driver, with
    // silent() true.
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.driverName(), "dummy");
}

TEST(AudioOutputTest, CanBeOpenedAgainAfterClosing)
{
    DriverVariable driver("dummy");
    Mixer mixer;
    // Each output closes at the end of its iteration, so three opens in turn show that closing
    // leaves the device able to open again.
    for (int i = 0; i < 3; ++i) {
        AudioOutput output(mixer);
        EXPECT_TRUE(output.isOpen()) << i;
    }
}

} // namespace
