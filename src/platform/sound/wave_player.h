#pragma once

#include "platform/sound/audio_source.h"
#include "platform/sound/mixer.h"

#include <cstddef>
#include <filesystem>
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
class WavePlayer : public AudioSource {
public:
    explicit WavePlayer(Mixer& mixer);
    ~WavePlayer() override;
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    bool playOnce(const std::filesystem::path& file);
    bool playLooped(const std::filesystem::path& file);
    void stop();

    // True while a sound is sounding: a looped one until stopped, a single one until its
    // last frame has been mixed.
    bool playing() const;
    // The decoded length, in output frames, of the sound last started (0 when none).
    std::size_t lengthFrames() const;

    void mix(float* stereo, int frames) override;

private:
    bool start(const std::filesystem::path& file, bool loop);
    // Puts `next` in place of the current sound; the old samples are freed by the caller,
    // outside the lock.
    void swapIn(std::vector<float>& next, bool loop);

    Mixer& mixer;
    std::vector<float> samples; // interleaved stereo
    std::size_t position = 0;   // in frames
    bool looping = false;
    bool active = false;
};

// Decodes a whole wave file to interleaved float stereo at Mixer::sampleRate. Empty when
// the file is missing or not a wave file SDL can decode.
std::vector<float> decodeWaveFile(const std::filesystem::path& file);

} // namespace platform
