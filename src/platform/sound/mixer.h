#pragma once

#include "platform/sound/audio_source.h"

#include <array>
#include <mutex>
#include <vector>

namespace platform {

// Sums every registered source into one interleaved float stereo stream. The audio
// output's callback calls render(); tests call it by hand. The lock guards both the list
// of sources and every source's state: the game thread holds it (std::lock_guard<Mixer>)
// while it changes what a source plays, render() holds it while it pulls.
//
// Each kind of sound has a level, and all of them a master level and a mute: a source is
// scaled by its kind's level times the master level (0 while muted). At 1, the default, its
// samples are added exactly as it made them. A source keeps playing at 0, so that what
// waits for its end still sees it end. A change of level is spread over the next buffer, so
// that it does not click; a source that now plays another kind of sound (a new one) starts
// at that kind's level.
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

    // Levels from 0 to 1 (taken into that range).
    void setLevel(SoundKind kind, float level);
    void setMasterLevel(float level);
    void setMuted(bool on);
    float level(SoundKind kind);
    float masterLevel();
    bool muted();

    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

private:
    struct Entry {
        AudioSource* source;
        SoundKind kind; // of what it played last
        float gain;     // as last applied
    };
    float gainOf(SoundKind kind) const;
    void mixScaled(Entry& entry, float* out, int frames, float gain);
    void makeScratchFor(bool scaling);

    std::mutex mutex;
    std::vector<Entry> sources;
    std::array<float, soundKinds> levels{1, 1, 1, 1};
    float master = 1;
    bool silenced = false;
    std::vector<float> scratch;
};

} // namespace platform
