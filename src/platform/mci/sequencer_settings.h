#pragma once

#include <filesystem>
#include <vector>

namespace platform {

// What the MIDI engine is started with.
struct SequencerSettings {
    // Tried in order; the first that loads is used.
    std::vector<std::filesystem::path> soundfonts = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/FluidR3_GM.sf3",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
    double gain = 0.6;
};

} // namespace platform
