#pragma once

#include "platform/sound/audio_source.h"

#include <mutex>
#include <vector>

namespace platform {

// Sums every registered source into one interleaved float stereo stream. The audio
// output's callback calls render(); tests call it by hand. The lock guards both the list
// of sources and every source's state: the game thread holds it (std::lock_guard<Mixer>)
// while it changes what a source plays, render() holds it while it pulls.
class Mixer {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The source is not owned; remove it before it is destroyed. Adding twice is a no-op.
    void addSource(AudioSource* source);
    void removeSource(AudioSource* source);

    // Fills `out` with `frames` frames: silence plus every source, clamped to [-1, 1].
    void render(float* out, int frames);

    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

private:
    std::mutex mutex;
    std::vector<AudioSource*> sources;
};

} // namespace platform
