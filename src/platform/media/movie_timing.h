#pragma once

#include <functional>

namespace platform {

// How a movie keeps time.
struct MovieTiming {
    // Seconds on a steady clock; empty means std::chrono::steady_clock. Called from the
    // decoding thread, so a stand-in (a test's manual clock) must be safe to read from any
    // thread.
    std::function<double()> wallSeconds;
    // When the movie has sound, the sound as the mixer plays it paces the pictures (the
    // mixer must then be rendered: the audio output always does so, falling back to a
    // silent driver that keeps real time). Without sound, or with this off, the wall clock
    // paces them.
    bool followSound = true;
};

} // namespace platform
