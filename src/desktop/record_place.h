#pragma once

#include <filesystem>
#include <string>

namespace platform {
class GameFolder;
}

namespace desktop {

// Where the game's record files live. In the game folder when it can be written, exactly as
// the game keeps them; otherwise (a disc, a disc image, a folder a package installed, a
// shared drive) in the user's data folder, $XDG_DATA_HOME/vnplayer/games/<key>/, seeded at
// its first use with the game folder's own records, so the game starts from the state it
// was shipped or left in. The bytes of a record are the same either way.
struct RecordPlace {
    std::filesystem::path folder;
    bool inGameFolder = true;
    // Why the data folder could not be made ("" when it could): a record is then read from
    // the game folder and writing one fails with this.
    std::string problem;
};

// Whether the folder can be written, found by trying: a file is made in it and removed.
bool canWriteIn(const std::filesystem::path& folder);

// The key of a game folder among the data folder's games: its folder name and a hash of
// its scenario, so that two games of the same name stay apart and a game moved elsewhere
// keeps its records.
std::string gameKey(const platform::GameFolder& game);

// Chooses the place for the game's records, makes and seeds the data folder when it is the
// one, and tells the game folder (GameFolder::keepRecordsIn). `dataHome` is the user's data
// folder ($XDG_DATA_HOME, or ~/.local/share).
RecordPlace placeRecords(platform::GameFolder& game, const std::filesystem::path& dataHome);

// The user's data folder, as the XDG rules give it.
std::filesystem::path userDataHome();

} // namespace desktop
