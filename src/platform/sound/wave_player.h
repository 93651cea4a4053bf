#pragma once

#include "platform/sound/audio_source.h"
#include "platform/sound/mixer.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The game's wave sounds: one at a time, each call returns at once, and a new sound cuts
// off the one before. A file is decoded whole when it is played (PCM 8/16-bit, MS-ADPCM,
// IMA-ADPCM) and converted to the mixer's float stereo at 44100 Hz; mono goes to both
// channels at unity gain. A file that is missing or cannot be decoded plays nothing and
// the call returns false; it raises nothing.
//
// Game-thread calls take the mixer's lock only to swap in the decoded sound, so decoding
// never holds up the audio thread. The player registers itself with the mixer and must
// be destroyed before it.
//
// With `convertInBackground`, the file is read and checked on the calling thread, so the
// answer is the same, but its conversion to the mixer's format (the resampling, a few
// milliseconds for a short sound) runs on a worker thread; the sound starts with the first
// buffer mixed after it is ready. The player uses this, so that a page with a sound is not
// held up; tests, which pull the mixer by hand, convert at once.
class WavePlayer : public AudioSource {
public:
    explicit WavePlayer(Mixer& mixer, bool convertInBackground = false);
    ~WavePlayer() override;
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // The kind is the level the sound is played at (an effect unless told).
    bool playOnce(const std::filesystem::path& file, SoundKind kind = SoundKind::Effects);
    // Whether a file would play: it is there, decodes and converts (the answer playOnce
    // and playLooped give), read without playing it.
    static bool playable(const std::filesystem::path& file);
    // Converts a file ahead of its play into the converted sounds kept for any player
    // (within keptLimit, newest first), so that playing it while it is unchanged needs no
    // decoding or conversion; for any thread. A file that would not play is not kept, and
    // nothing is said of it. Returns whether the sound is now kept.
    static bool prepare(const std::filesystem::path& file);
    static std::size_t keptBytes();
    // What the converted sounds may hold: nothing unless set (reading ahead sets it while a
    // story runs). A lower bound lets the oldest go at once.
    static std::size_t keptLimit();
    static void setKeptLimit(std::size_t bytes);
    bool playLooped(const std::filesystem::path& file, SoundKind kind = SoundKind::Effects);
    void stop();

    // True while a sound is sounding: a looped one until stopped, a single one until its
    // last frame has been mixed. A sound still being converted counts as sounding.
    bool playing() const;
    // True while a sound started by playOnce is sounding (a voice, say), not a looped one.
    bool playingOnce() const;
    // The decoded length, in output frames, of the sound last started (0 when none).
    // Waits for a conversion still running.
    std::size_t lengthFrames() const;

    void mix(float* stereo, int frames) override;
    SoundKind kind() const override { return sounding; }

    // A wave file read and checked, before its conversion.
    struct LoadedWave;
    // Interleaved stereo in the mix format, shared with the kept sounds: a sound converted
    // ahead plays without a copy.
    using Samples = std::shared_ptr<const std::vector<float>>;

private:
    // One conversion handed to the worker. `done` turns true once `converted` is filled.
    struct Conversion {
        std::unique_ptr<LoadedWave> wave;
        Samples converted;
        std::atomic<bool> done{false};
    };

    bool start(const std::filesystem::path& file, bool loop, SoundKind kind);
    // Puts `next` in place of the current sound; the old samples are freed by the caller,
    // outside the lock.
    void swapIn(Samples& next, bool loop, SoundKind kind,
                std::shared_ptr<Conversion> conversion = {});
    // Audio thread: takes the pending conversion's samples once they are ready.
    void takeConverted();
    void convertQueued();

    Mixer& mixer;
    const bool convertInBackground;
    Samples samples; // none while silent
    std::size_t position = 0;   // in frames
    bool looping = false;
    bool active = false;
    SoundKind sounding = SoundKind::Effects;
    // Under the mixer's lock: the conversion whose samples are to play, and whether the
    // audio thread has taken them yet. Kept after they are taken, so that the audio thread
    // never frees it.
    std::shared_ptr<Conversion> pending;
    bool pendingTaken = false;

    // The worker, started at the first conversion in the background. Only the latest
    // request matters: one queued and not yet begun is replaced by the next.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::shared_ptr<Conversion> queued;
    bool quitting = false;
    std::thread worker;
};

} // namespace platform
