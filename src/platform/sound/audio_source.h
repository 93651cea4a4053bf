#pragma once

namespace platform {

// What a sound is to the player, who may set a level for each kind.
enum class SoundKind { Music, Effects, Voices, Movies };
inline constexpr int soundKinds = 4;

// Something that makes sound: the mixer pulls from it once per output buffer. mix() runs
// on the audio thread with the mixer's lock held, so it must not block, allocate on a hot
// path or call back into game code. It ADDS `frames` frames of interleaved float stereo
// at Mixer::sampleRate into `stereo`; a source with nothing to play leaves it as it is.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void mix(float* stereo, int frames) = 0;
    // The kind of what it plays now (asked under the mixer's lock, before each mix).
    virtual SoundKind kind() const = 0;
};

} // namespace platform
