#include "platform/sound/wave_player.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// SDL_LoadWAV's buffer, freed on every way out.
struct LoadedWave {
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 length = 0;

    ~LoadedWave() { SDL_FreeWAV(data); }
};

// The whole file in one conversion: SDL_AudioStream would drop the last few hundred
// frames when it resamples, a single SDL_ConvertAudio pass keeps every one.
std::vector<float> convertToMixFormat(const LoadedWave& wave)
{
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wave.format.format, wave.format.channels, wave.format.freq,
                          AUDIO_F32SYS, Mixer::channels, Mixer::sampleRate) < 0)
        return {};
    cvt.len = int(wave.length);
    std::vector<Uint8> buffer(std::size_t(cvt.len) * std::size_t(cvt.len_mult));
    if (buffer.empty())
        return {};
    std::memcpy(buffer.data(), wave.data, wave.length);
    cvt.buf = buffer.data();
    if (SDL_ConvertAudio(&cvt) != 0)
        return {};
    const std::size_t frames = std::size_t(cvt.len_cvt) / (sizeof(float) * Mixer::channels);
    std::vector<float> result(frames * Mixer::channels);
    std::memcpy(result.data(), buffer.data(), result.size() * sizeof(float));
    return result;
}

} // namespace

std::vector<float> decodeWaveFile(const std::filesystem::path& file)
{
    // ADPCM files end on a whole block; their "fact" chunk tells how many frames of it
    // are sound. By default SDL ignores it and the padding would play as well.
    SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
    SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
    if (!stream)
        return {};
    LoadedWave wave;
    if (!SDL_LoadWAV_RW(stream, 1, &wave.format, &wave.data, &wave.length))
        return {};
    if (wave.length == 0 || wave.length > Uint32(INT32_MAX / 16))
        return {};
    return convertToMixFormat(wave);
}

WavePlayer::WavePlayer(Mixer& mixer) : mixer(mixer)
{
    mixer.addSource(this);
}

WavePlayer::~WavePlayer()
{
    mixer.removeSource(this);
}

bool WavePlayer::playOnce(const std::filesystem::path& file)
{
    return start(file, false);
}

bool WavePlayer::playLooped(const std::filesystem::path& file)
{
    return start(file, true);
}

bool WavePlayer::start(const std::filesystem::path& file, bool loop)
{
    std::vector<float> next = decodeWaveFile(file);
    const bool decoded = !next.empty();
    // A sound that cannot be played still cuts off the one before, as a new call would.
    swapIn(next, loop && decoded);
    return decoded;
}

void WavePlayer::stop()
{
    std::vector<float> none;
    swapIn(none, false);
}

void WavePlayer::swapIn(std::vector<float>& next, bool loop)
{
    std::lock_guard guard(mixer);
    samples.swap(next);
    position = 0;
    looping = loop;
    active = !samples.empty();
}

bool WavePlayer::playing() const
{
    std::lock_guard guard(mixer);
    return active;
}

std::size_t WavePlayer::lengthFrames() const
{
    std::lock_guard guard(mixer);
    return samples.size() / Mixer::channels;
}

void WavePlayer::mix(float* stereo, int frames)
{
    const std::size_t total = samples.size() / Mixer::channels;
    std::size_t done = 0;
    while (active && done < std::size_t(frames)) {
        const std::size_t count = std::min(std::size_t(frames) - done, total - position);
        const float* from = samples.data() + position * Mixer::channels;
        float* to = stereo + done * Mixer::channels;
        for (std::size_t i = 0; i < count * Mixer::channels; ++i)
            to[i] += from[i];
        done += count;
        position += count;
        if (position == total) {
            position = 0;
            active = looping;
        }
    }
}

} // namespace platform
