/*
 * Builds the desktop services, hooks the record writer, if there is one, into the game folder for
 * their lifetime, and stops all sound on request.
 */
#include "shell/platform_services.h"

PlatformServices::PlatformServices(platform::GameFolder& folder,
                                   platform::WriteBehind::FailureReport report,
                                   bool openSoundDevice, const platform::SequencerSettings& music)
    : folder(folder),
      recordWrites(report ? std::make_unique<platform::WriteBehind>(std::move(report)) : nullptr),
      mci(folder, mixer, music), wave(mixer, openSoundDevice),
      output(openSoundDevice ? std::make_unique<platform::AudioOutput>(mixer) : nullptr)
{
    folder.setWriteBehind(recordWrites.get());
}

PlatformServices::~PlatformServices()
{
    // Unhooked first, because the writer dies with these members while the folder outlives them.
    folder.setWriteBehind(nullptr);
}

void PlatformServices::halt()
{
    if (output)
        output->halt();
    mci.stopAll();
    wave.stop();
}
