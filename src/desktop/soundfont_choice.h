#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// The General MIDI soundfonts to try for the music, best first: those the player chose
// (--soundfont, then VNPLAYER_SOUNDFONT, then the user's configuration), then the system's:
// its default General MIDI links (sf2/default-GM.sf2, sf3/default-GM.sf3), FluidR3_GM,
// TimGM6mb, then any other .sf2 or .sf3 file in those folders in name order. A chosen file
// that is missing or not a soundfont is left out with a warning naming it.
struct SoundfontChoice {
    std::vector<std::filesystem::path> candidates;
    std::vector<std::string> warnings;
};

struct SoundfontWishes {
    std::optional<std::filesystem::path> option;      // --soundfont
    std::optional<std::filesystem::path> environment; // VNPLAYER_SOUNDFONT
    std::optional<std::filesystem::path> configured;  // the user's configuration
};

SoundfontChoice chooseSoundfonts(const SoundfontWishes& wishes,
                                 const std::vector<std::filesystem::path>& systemFolders = {
                                     "/usr/share/sounds/sf2", "/usr/share/sounds/sf3"});

// A RIFF file of the "sfbk" form: a SoundFont 2 file, or one with compressed samples (.sf3).
bool isSoundfont(const std::filesystem::path& file);

} // namespace desktop
