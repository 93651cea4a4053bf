#pragma once

#include "platform/sound/mixer.h"

#include <cstdint>
#include <string>

namespace platform {

// The one sound device: SDL2's audio subsystem, float stereo at 44100 Hz in buffers of
// 1024 frames, whose callback renders the mixer. When no device can be opened the output
// falls back to SDL's "dummy" driver, which keeps real time and plays nothing, and says
// so once on standard error: the player runs the same with or without a sound card.
//
// The mixer must outlive the output. Create and destroy the output on one thread.
class AudioOutput {
public:
    static constexpr int bufferFrames = 1024;

    explicit AudioOutput(Mixer& mixer);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // True when the output plays silently: the chosen driver failed and the dummy one
    // stands in (or, in the worst case, not even that one opened).
    bool silent() const { return fellBack; }
    // True while a device (real or dummy) is open and its callback runs.
    bool isOpen() const { return device != 0; }
    // The name of the SDL driver in use, empty when none is.
    std::string driverName() const;
    // Stops the callback for good: nothing is mixed or played from here on.
    void halt();

private:
    enum class Init { None, Subsystem, DriverOnly };

    bool openDevice();
    void fallBackToDummy(const std::string& reason);

    Mixer& mixer;
    Init init = Init::None;
    std::uint32_t device = 0; // SDL's device id; 0 when none is open
    bool fellBack = false;
};

} // namespace platform
