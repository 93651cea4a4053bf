#pragma once

#include "platform/sound/audio_source.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// The sound of a playing movie: a queue of float stereo frames at Mixer::sampleRate that
// the decoding thread fills and the mixer drains. It has a lock of its own, held only to
// copy samples in or out, so the audio callback never waits on decoding. The number of
// frames played since the last clear() is the movie's audio clock.
class MovieSound : public AudioSource {
public:
    explicit MovieSound(std::size_t capacityFrames);

    // Copies in as many whole frames of `stereo` as there is room for; returns how many.
    std::size_t push(const float* stereo, std::size_t frames);
    std::size_t queuedFrames() const;
    std::size_t capacityFrames() const { return capacity; }
    // Drops what is queued and sets the count of played frames back to 0.
    void clear();
    // While not running, mix() adds nothing and the clock stands still.
    void setRunning(bool running);
    std::int64_t playedFrames() const { return played.load(); }

    void mix(float* stereo, int frames) override;
    SoundKind kind() const override { return SoundKind::Movies; }

private:
    mutable std::mutex mutex;
    std::size_t capacity;
    std::vector<float> ring; // capacity frames, interleaved
    std::size_t head = 0;    // the oldest queued frame
    std::size_t size = 0;    // queued frames
    std::atomic<bool> running{false};
    std::atomic<std::int64_t> played{0};
};

} // namespace platform
