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
//
// Whether the game folder can be written is found by trying, and nothing is written into
// it before the game writes a record: the first record the system refuses to write there
// moves the records to the data folder (through GameFolder::setRecordsRefused) and is
// written there. A data folder made by an earlier run is used from the start while the
// game folder still cannot be written.
class RecordPlace {
public:
    // `dataHome` is the user's data folder ($XDG_DATA_HOME, or ~/.local/share).
    RecordPlace(platform::GameFolder& game, std::filesystem::path dataHome);

    // The data folder this game's records go to when they cannot stay in the game folder.
    const std::filesystem::path& dataFolder() const { return folder; }
    // The game's key among the data folder's games (see gameKey).
    std::string key() const { return folder.filename().string(); }

private:
    bool moveRecords(platform::GameFolder& game);

    std::filesystem::path folder;
};

// Whether the folder can be written, found by trying: a file is made in it and removed.
bool canWriteIn(const std::filesystem::path& folder);

// The key of a game folder among the data folder's games: its folder name and a hash of
// its scenario, so that two games of the same name stay apart and a game moved elsewhere
// keeps its records.
std::string gameKey(const platform::GameFolder& game);

// The user's data and state folders, as the XDG rules give them.
std::filesystem::path userDataHome();
std::filesystem::path userStateHome();

} // namespace desktop
