#pragma once

#include <memory>

#include "platform/files/game_folder.h"
#include "platform/files/write_behind.h"
#include "platform/mci/mci_service.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wave_player.h"

// The desktop services under the window, declared in the order they depend on each other.
// They are built first to last and destroyed last to first: the sound device's callback
// stops before anything it pulls goes, the wave player and the MCI service leave the mixer
// before it goes, and the record writer completes its queue last.
struct PlatformServices {
    // With a failure report, records are written behind (see WriteBehind); with
    // openSoundDevice the mixer plays through the sound device and wave sounds are
    // converted on a worker thread.
    PlatformServices(platform::GameFolder& folder, platform::WriteBehind::FailureReport report,
                     bool openSoundDevice, const platform::SequencerSettings& music);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    // The program is ending: the sound device falls silent and every open piece and movie
    // stops where it is, so nothing plays or moves on.
    void halt();

    platform::GameFolder& folder;
    std::unique_ptr<platform::WriteBehind> recordWrites;
    platform::Mixer mixer;
    platform::MciService mci;
    platform::WavePlayer wave;
    std::unique_ptr<platform::AudioOutput> output;
};
