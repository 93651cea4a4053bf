#include "platform/sound/mixer.h"

#include <algorithm>

namespace platform {

void Mixer::addSource(AudioSource* source)
{
    std::lock_guard guard(mutex);
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

void Mixer::removeSource(AudioSource* source)
{
    std::lock_guard guard(mutex);
    std::erase(sources, source);
}

void Mixer::render(float* out, int frames)
{
    if (frames <= 0)
        return;
    const int samples = frames * channels;
    std::fill(out, out + samples, 0.0f);
    std::lock_guard guard(mutex);
    for (AudioSource* source : sources)
        source->mix(out, frames);
    for (int i = 0; i < samples; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace platform
