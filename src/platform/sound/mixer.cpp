#include "platform/sound/mixer.h"

#include <algorithm>

namespace platform {

namespace {

// The largest buffer the output asks for is far below this; a larger one is mixed in parts.
constexpr int scratchFrames = 8192;

float inRange(float level)
{
    return level >= 0 ? std::min(level, 1.0f) : 0.0f; // NaN is 0
}

} // namespace

void Mixer::addSource(AudioSource* source)
{
    std::lock_guard guard(mutex);
    const bool known = std::any_of(sources.begin(), sources.end(),
                                   [source](const Entry& entry) { return entry.source == source; });
    if (!known)
        sources.push_back({source, source->kind(), gainOf(source->kind())});
}

void Mixer::removeSource(AudioSource* source)
{
    std::lock_guard guard(mutex);
    std::erase_if(sources, [source](const Entry& entry) { return entry.source == source; });
}

void Mixer::render(float* out, int frames)
{
    if (frames <= 0)
        return;
    const int samples = frames * channels;
    std::fill(out, out + samples, 0.0f);
    std::lock_guard guard(mutex);
    for (Entry& entry : sources) {
        const SoundKind kind = entry.source->kind();
        const float gain = gainOf(kind);
        if (kind != entry.kind) {
            entry.kind = kind;
            entry.gain = gain;
        }
        if (gain == 1 && entry.gain == 1)
            entry.source->mix(out, frames);
        else
            mixScaled(entry, out, frames, gain);
    }
    for (int i = 0; i < samples; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// The source mixed on its own, then added at a gain that moves from the one it had to the
// new one across the buffer.
void Mixer::mixScaled(Entry& entry, float* out, int frames, float gain)
{
    const float from = entry.gain;
    for (int done = 0; done < frames;) {
        const int count = std::min(frames - done, scratchFrames);
        std::fill(scratch.begin(), scratch.begin() + count * channels, 0.0f);
        entry.source->mix(scratch.data(), count);
        float* to = out + done * channels;
        for (int i = 0; i < count; ++i) {
            const float step = float(done + i + 1) / float(frames);
            const float g = from + (gain - from) * step;
            to[2 * i] += scratch[std::size_t(2 * i)] * g;
            to[2 * i + 1] += scratch[std::size_t(2 * i + 1)] * g;
        }
        done += count;
    }
    entry.gain = gain;
}

float Mixer::gainOf(SoundKind kind) const
{
    return silenced ? 0.0f : levels[std::size_t(kind)] * master;
}

// The buffer a scaled source is mixed in is made here, on the caller's thread, the first
// time a gain below 1 is set: the audio thread never allocates it, and a mixer left at its
// full levels never has it.
void Mixer::setLevel(SoundKind kind, float level)
{
    std::lock_guard guard(mutex);
    levels[std::size_t(kind)] = inRange(level);
    makeScratchFor(levels[std::size_t(kind)] < 1);
}

void Mixer::setMasterLevel(float level)
{
    std::lock_guard guard(mutex);
    master = inRange(level);
    makeScratchFor(master < 1);
}

void Mixer::setMuted(bool on)
{
    std::lock_guard guard(mutex);
    silenced = on;
    makeScratchFor(on);
}

void Mixer::makeScratchFor(bool scaling)
{
    if (scaling && scratch.empty())
        scratch.resize(std::size_t(scratchFrames) * channels);
}

float Mixer::level(SoundKind kind)
{
    std::lock_guard guard(mutex);
    return levels[std::size_t(kind)];
}

float Mixer::masterLevel()
{
    std::lock_guard guard(mutex);
    return master;
}

bool Mixer::muted()
{
    std::lock_guard guard(mutex);
    return silenced;
}

} // namespace platform
