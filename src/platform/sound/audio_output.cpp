#include "platform/sound/audio_output.h"

#include "platform/text.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

namespace {

void renderMixer(void* userData, Uint8* stream, int length)
{
    const int frames = length / int(sizeof(float) * Mixer::channels);
    static_cast<Mixer*>(userData)->render(reinterpret_cast<float*>(stream), frames);
}

} // namespace

AudioOutput::AudioOutput(Mixer& mixer) : mixer(mixer)
{
    // Without this hint SDL installs its own SIGINT handler and Ctrl+C stops working.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fallBackToDummy(SDL_GetError());
        return;
    }
    init = Init::Subsystem;
    if (!openDevice())
        fallBackToDummy(SDL_GetError());
}

AudioOutput::~AudioOutput()
{
    if (device != 0)
        SDL_CloseAudioDevice(device);
    if (init == Init::Subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else if (init == Init::DriverOnly)
        SDL_AudioQuit();
}

std::string AudioOutput::driverName() const
{
    const char* name = init == Init::None ? nullptr : SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

bool AudioOutput::openDevice()
{
    SDL_AudioSpec wanted{};
    wanted.freq = Mixer::sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Mixer::channels;
    wanted.samples = bufferFrames;
    wanted.callback = &renderMixer;
    wanted.userdata = &mixer;
    // No allowed changes: SDL converts to whatever the hardware takes, so the callback
    // always sees exactly this format.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0)
        return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// The chosen driver gave no device (typically ALSA on a machine without a sound card, or a
// driver named in SDL_AUDIODRIVER that is not there): start the dummy driver in its place.
// Both cases end the same way, so a user's choice of driver is honoured whenever it works.
void AudioOutput::fallBackToDummy(const std::string& reason)
{
    fellBack = true;
    std::fprintf(stderr, "vnplayer: %s\n",
                 text(QT_TRANSLATE_NOOP("vnplayer", "no sound device (%1); playing silently"), {reason})
                     .c_str());
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") != 0)
        return;
    if (init == Init::None)
        init = Init::DriverOnly;
    openDevice();
}

// Pausing waits for a callback that is running to return, so once this returns the
// mixer is never pulled again.
void AudioOutput::halt()
{
    if (device != 0)
        SDL_PauseAudioDevice(device, 1);
}

} // namespace platform
