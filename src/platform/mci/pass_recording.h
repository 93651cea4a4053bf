#pragma once

#include "platform/sound/mixer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The synthesizer's output for one whole pass of a MIDI piece, from its first tick to the
// frame of its last (the body), and the release and reverb that rang on after it
// (the tail). A piece that loops from its beginning is then synthesized once: each later
// pass plays the body back, and the tail of the pass before it plays under its start,
// as the synthesizer would have let it ring.
//
// Samples are kept as 16-bit interleaved stereo: half the memory of the float stream, and
// no coarser than what a sound card plays.
class PassRecording {
public:
    // About 95 s of stereo; a longer piece is synthesized at every pass.
    static constexpr std::size_t maxBodyFrames = 16 * 1024 * 1024 / (2 * sizeof(std::int16_t));
    // A finished piece is synthesized on for two seconds while its last notes ring.
    static constexpr std::size_t maxTailFrames = 4 * Mixer::sampleRate;

    enum class Phase { Empty, Body, Tail, Complete };

    // Starts a new recording, with room for the body of a piece of about `expectedFrames`
    // frames. Room is taken once, here, so that the audio thread never allocates. Returns
    // false, and records nothing, when the piece is too long to keep.
    bool start(std::size_t expectedFrames);
    // The next `frames` frames of the pass, from the synthesizer's two channels. A body
    // that outgrows its room ends the recording.
    void capture(const float* left, const float* right, std::size_t frames);
    // The body is whole: what is captured from now on is its tail.
    void endBody();
    // Capturing is over. A body never ended is dropped; a tail cut short is kept as far
    // as it went. Frees nothing, so the audio thread may call it.
    void stop();
    // Drops everything and gives the memory back.
    void clear();

    Phase phase() const { return state; }
    bool capturing() const { return state == Phase::Body || state == Phase::Tail; }
    bool hasBody() const { return state == Phase::Tail || state == Phase::Complete; }
    bool hasTail() const { return state == Phase::Complete && !tail.empty(); }
    std::size_t bodyFrames() const { return body.size() / 2; }
    std::size_t tailFrames() const { return tail.size() / 2; }

    // Adds body (or tail) frames from `from` on into `stereo`; returns how many there were,
    // at most `frames`.
    std::size_t mixBody(float* stereo, std::size_t from, std::size_t frames) const;
    std::size_t mixTail(float* stereo, std::size_t from, std::size_t frames) const;

private:
    static std::size_t mixFrom(const std::vector<std::int16_t>& samples, float* stereo,
                               std::size_t from, std::size_t frames);

    Phase state = Phase::Empty;
    std::size_t bodyRoom = 0;
    std::vector<std::int16_t> body;
    std::vector<std::int16_t> tail;
};

} // namespace platform
