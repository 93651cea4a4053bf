#include "platform/sound/wave_player.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/files/stamped_cache.h"

namespace platform {

struct WavePlayer::LoadedWave {
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 length = 0;

    LoadedWave() = default;
    LoadedWave(const LoadedWave&) = delete;
    LoadedWave& operator=(const LoadedWave&) = delete;
    ~LoadedWave() { SDL_FreeWAV(data); }
};

namespace {

using LoadedWave = WavePlayer::LoadedWave;

// The most a conversion may need while it works: the file's bytes times SDL's worst-case
// growth for the conversion (float stereo at 44100 Hz from, say, 8-bit mono at a low
// rate is many times larger). 512 MiB is more than ten minutes of converted sound and
// stays clear of SDL's int lengths; a wave that would need more is not played.
constexpr std::size_t maxConversionBytes = std::size_t(512) << 20;

// Builds the conversion of `wave` to the mixer's format; false when SDL has none or its
// working buffer would exceed the bound.
bool buildConversion(SDL_AudioCVT& cvt, const LoadedWave& wave)
{
    if (SDL_BuildAudioCVT(&cvt, wave.format.format, wave.format.channels, wave.format.freq,
                          AUDIO_F32SYS, Mixer::channels, Mixer::sampleRate) < 0)
        return false;
    return cvt.len_mult > 0 && std::size_t(wave.length) <= maxConversionBytes / std::size_t(cvt.len_mult);
}

// Reads a wave file SDL can decode into one the mixer can take; null when the file is
// missing, not a wave file, empty, too long, or of a format SDL cannot convert.
std::unique_ptr<LoadedWave> loadWave(const std::filesystem::path& file)
{
    // ADPCM files end on a whole block; their "fact" chunk tells how many frames of it
    // are sound. By default SDL ignores it and the padding would play as well.
    SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
    SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
    if (!stream)
        return nullptr;
    auto wave = std::make_unique<LoadedWave>();
    if (!SDL_LoadWAV_RW(stream, 1, &wave->format, &wave->data, &wave->length))
        return nullptr;
    if (wave->length == 0)
        return nullptr;
    SDL_AudioCVT cvt;
    if (!buildConversion(cvt, *wave))
        return nullptr;
    return wave;
}

// The whole file in one conversion: SDL_AudioStream would drop the last few hundred
// frames when it resamples, a single SDL_ConvertAudio pass keeps every one. Memory that
// cannot be had makes it a sound that plays nothing, like any other that cannot play.
std::vector<float> convertToMixFormat(const LoadedWave& wave) noexcept
try {
    SDL_AudioCVT cvt;
    if (!buildConversion(cvt, wave))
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
} catch (const std::exception&) {
    return {};
}

using Samples = WavePlayer::Samples;
std::size_t frameCount(const Samples& samples)
{
    return samples ? samples->size() / Mixer::channels : 0;
}

struct SampleBytes {
    std::size_t operator()(const Samples& samples) const { return samples->size() * sizeof(float); }
};

// The sounds converted ahead of their play.
StampedCache<Samples, SampleBytes>& keptSounds()
{
    static StampedCache<Samples, SampleBytes> kept(0);
    return kept;
}

std::optional<Samples> keptSound(const std::filesystem::path& file)
{
    const std::optional<FileStamp> stamp = fileStamp(file);
    return stamp ? keptSounds().find(file, *stamp) : std::nullopt;
}

} // namespace

WavePlayer::WavePlayer(Mixer& mixer, bool convertInBackground)
    : mixer(mixer), convertInBackground(convertInBackground)
{
    mixer.addSource(this);
}

WavePlayer::~WavePlayer()
{
    mixer.removeSource(this);
    {
        std::lock_guard guard(queueMutex);
        quitting = true;
    }
    queueChanged.notify_one();
    if (worker.joinable())
        worker.join();
}

bool WavePlayer::playOnce(const std::filesystem::path& file, SoundKind kind)
{
    return start(file, false, kind);
}

bool WavePlayer::playLooped(const std::filesystem::path& file, SoundKind kind)
{
    return start(file, true, kind);
}

bool WavePlayer::playable(const std::filesystem::path& file)
{
    return keptSound(file) || loadWave(file) != nullptr;
}

// The stamp is taken before the file is read: one rewritten meanwhile is kept under its
// older stamp, which a later play no longer matches.
bool WavePlayer::prepare(const std::filesystem::path& file)
{
    const std::optional<FileStamp> stamp = fileStamp(file);
    if (!stamp)
        return false;
    if (keptSounds().find(file, *stamp))
        return true;
    const std::unique_ptr<LoadedWave> wave = loadWave(file);
    if (!wave)
        return false;
    auto converted = std::make_shared<const std::vector<float>>(convertToMixFormat(*wave));
    if (converted->empty())
        return false;
    keptSounds().add(file, *stamp, converted);
    return converted->size() * sizeof(float) <= keptSounds().maxBytes();
}

std::size_t WavePlayer::keptBytes()
{
    return keptSounds().bytes();
}

std::size_t WavePlayer::keptLimit()
{
    return keptSounds().maxBytes();
}

void WavePlayer::setKeptLimit(std::size_t bytes)
{
    keptSounds().setMaxBytes(bytes);
}

// A sound converted ahead starts with the next buffer, as one converted here would.
bool WavePlayer::start(const std::filesystem::path& file, bool loop, SoundKind kind)
{
    if (std::optional<Samples> kept = keptSound(file)) {
        swapIn(*kept, loop, kind);
        return true;
    }
    std::unique_ptr<LoadedWave> wave = loadWave(file);
    Samples next;
    if (wave && !convertInBackground) {
        next = std::make_shared<const std::vector<float>>(convertToMixFormat(*wave));
        wave.reset();
    }
    if (!wave) {
        const bool decoded = frameCount(next) > 0;
        // A sound that cannot be played still cuts off the one before, as a new call would.
        swapIn(next, loop && decoded, kind);
        return decoded;
    }
    auto conversion = std::make_shared<Conversion>();
    conversion->wave = std::move(wave);
    swapIn(next, loop, kind, conversion);
    {
        std::lock_guard guard(queueMutex);
        queued = std::move(conversion);
        if (!worker.joinable())
            worker = std::thread([this] { convertQueued(); });
    }
    queueChanged.notify_one();
    return true;
}

void WavePlayer::stop()
{
    Samples none;
    swapIn(none, false, sounding);
}

void WavePlayer::swapIn(Samples& next, bool loop, SoundKind kind,
                        std::shared_ptr<Conversion> conversion)
{
    std::lock_guard guard(mixer);
    samples.swap(next);
    position = 0;
    looping = loop;
    sounding = kind;
    // The conversion given is swapped in as well: the one it replaces goes out with the
    // caller's `conversion`, outside the lock.
    pending.swap(conversion);
    pendingTaken = false;
    active = frameCount(samples) > 0 || pending;
}

bool WavePlayer::playing() const
{
    std::lock_guard guard(mixer);
    return active;
}

bool WavePlayer::playingOnce() const
{
    std::lock_guard guard(mixer);
    return active && !looping;
}

std::size_t WavePlayer::lengthFrames() const
{
    std::shared_ptr<Conversion> waiting;
    {
        std::lock_guard guard(mixer);
        if (pending && !pendingTaken)
            waiting = pending;
    }
    if (waiting)
        waiting->done.wait(false);
    std::lock_guard guard(mixer);
    if (pending && !pendingTaken)
        return frameCount(pending->converted);
    return frameCount(samples);
}

void WavePlayer::takeConverted()
{
    if (!pending || pendingTaken || !pending->done.load(std::memory_order_acquire))
        return;
    samples.swap(pending->converted);
    pendingTaken = true;
    position = 0;
    active = frameCount(samples) > 0;
}

void WavePlayer::mix(float* stereo, int frames)
{
    takeConverted();
    if (pending && !pendingTaken)
        return; // still being converted: it starts with a later buffer
    const std::size_t total = frameCount(samples);
    std::size_t done = 0;
    while (active && done < std::size_t(frames)) {
        const std::size_t count = std::min(std::size_t(frames) - done, total - position);
        const float* from = samples->data() + position * Mixer::channels;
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

// The worker thread: converts the latest request, hands its samples over through `done`,
// and waits for the next.
void WavePlayer::convertQueued()
{
    std::unique_lock lock(queueMutex);
    for (;;) {
        queueChanged.wait(lock, [this] { return quitting || queued; });
        if (quitting)
            return;
        std::shared_ptr<Conversion> job = std::move(queued);
        lock.unlock();
        job->converted = std::make_shared<const std::vector<float>>(convertToMixFormat(*job->wave));
        job->wave.reset();
        job->done.store(true, std::memory_order_release);
        job->done.notify_all();
        job.reset();
        lock.lock();
    }
}

} // namespace platform
