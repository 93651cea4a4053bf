/*
 * Keeps a fixed ring of interleaved stereo frames. push appends behind the queued frames, mix adds
 * from the oldest into the output and moves the head on, and the played count grows only by frames
 * actually given. One mutex guards the ring; running and played are atomics read without it.
 */
#include "platform/media/movie_sound.h"

#include "platform/sound/mixer.h"

#include <algorithm>

namespace platform {

MovieSound::MovieSound(std::size_t capacityFrames)
    : capacity(std::max<std::size_t>(capacityFrames, 1)), ring(capacity * Mixer::channels)
{
}

std::size_t MovieSound::push(const float* stereo, std::size_t frames)
{
    std::lock_guard guard(mutex);
    // Only the free room is filled: with capacity 4 and 3 queued, pushing 5 frames copies 1 and
    // returns 1, and the caller keeps the rest.
    const std::size_t taken = std::min(frames, capacity - size);
    for (std::size_t i = 0; i < taken; ++i) {
        const std::size_t slot = (head + size + i) % capacity;
        std::copy_n(stereo + i * Mixer::channels, Mixer::channels, &ring[slot * Mixer::channels]);
    }
    size += taken;
    return taken;
}

std::size_t MovieSound::queuedFrames() const
{
    std::lock_guard guard(mutex);
    return size;
}

void MovieSound::clear()
{
    std::lock_guard guard(mutex);
    head = 0;
    size = 0;
    played = 0;
}

void MovieSound::setRunning(bool on)
{
    running = on;
}

void MovieSound::mix(float* stereo, int frames)
{
    // Checked before locking, so a stopped movie never takes the lock on the audio thread.
    if (!running || frames <= 0)
        return;
    std::lock_guard guard(mutex);
    // On underrun the frames past `given` are left as the mixer had them, and played stops short,
    // holding the clock back.
    const std::size_t given = std::min(std::size_t(frames), size);
    for (std::size_t i = 0; i < given; ++i) {
        const float* from = &ring[((head + i) % capacity) * Mixer::channels];
        for (int channel = 0; channel < Mixer::channels; ++channel)
            stereo[i * Mixer::channels + channel] += from[channel];
    }
    head = (head + given) % capacity;
    size -= given;
    played += std::int64_t(given);
}

} // namespace platform
