#pragma once

#include <filesystem>
#include <functional>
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
    // The soundfont is loaded on a thread of its own, so that nothing waits for it; a piece
    // played before it is ready starts, on its first note, once it is.
    bool loadInBackground = false;
    // Run on that thread before the soundfont is read (tests hold the load with it).
    std::function<void()> beforeLoad = {};
};

} // namespace platform
