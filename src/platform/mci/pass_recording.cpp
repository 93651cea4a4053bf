#include "platform/mci/pass_recording.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

std::int16_t toSample(float value)
{
    return std::int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

bool PassRecording::start(std::size_t expectedFrames)
{
    clear();
    // The body ends on the frame of the last tick; a second of room to spare.
    const std::size_t room = expectedFrames + Mixer::sampleRate;
    if (room > maxBodyFrames)
        return false;
    bodyRoom = room;
    body.reserve(2 * bodyRoom);
    tail.reserve(2 * maxTailFrames);
    state = Phase::Body;
    return true;
}

void PassRecording::capture(const float* left, const float* right, std::size_t frames)
{
    if (state != Phase::Body && state != Phase::Tail)
        return;
    std::vector<std::int16_t>& samples = state == Phase::Body ? body : tail;
    const std::size_t room = (state == Phase::Body ? bodyRoom : maxTailFrames) - samples.size() / 2;
    if (frames > room) {
        if (state == Phase::Body) {
            stop();
            return;
        }
        frames = room;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        samples.push_back(toSample(left[i]));
        samples.push_back(toSample(right[i]));
    }
    if (state == Phase::Tail && tailFrames() == maxTailFrames)
        state = Phase::Complete;
}

void PassRecording::endBody()
{
    if (state == Phase::Body)
        state = Phase::Tail;
}

// May run on the audio thread, so it frees nothing: the room goes back at the next start()
// or clear().
void PassRecording::stop()
{
    if (state == Phase::Body) {
        body.clear();
        tail.clear();
        state = Phase::Empty;
    } else if (state == Phase::Tail) {
        state = Phase::Complete;
    }
}

void PassRecording::clear()
{
    // Swapped with empty vectors, so that the memory goes back at once.
    std::vector<std::int16_t>().swap(body);
    std::vector<std::int16_t>().swap(tail);
    bodyRoom = 0;
    state = Phase::Empty;
}

std::size_t PassRecording::mixBody(float* stereo, std::size_t from, std::size_t frames) const
{
    return hasBody() ? mixFrom(body, stereo, from, frames) : 0;
}

std::size_t PassRecording::mixTail(float* stereo, std::size_t from, std::size_t frames) const
{
    return hasTail() ? mixFrom(tail, stereo, from, frames) : 0;
}

std::size_t PassRecording::mixFrom(const std::vector<std::int16_t>& samples, float* stereo,
                                   std::size_t from, std::size_t frames)
{
    const std::size_t available = samples.size() / 2;
    if (from >= available)
        return 0;
    const std::size_t count = std::min(frames, available - from);
    const std::int16_t* source = samples.data() + 2 * from;
    for (std::size_t i = 0; i < 2 * count; ++i)
        stereo[i] += float(source[i]) / 32767.0f;
    return count;
}

} // namespace platform
