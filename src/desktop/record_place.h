#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "desktop/record_sets.h"

namespace platform {
class GameFolder;
}

namespace desktop {

// Where the game's record files live. In the game folder when it can be written, exactly as
// the game keeps them; otherwise (a disc, a disc image, a folder a package installed, a
// shared drive) in the user's data folder, $XDG_DATA_HOME/vnplayer/games/<key>/, filled at
// its first use with the game folder's own records, so the game starts from the state it
// was shipped or left in. The bytes and names of a record are the same either way.
//
// Nothing is written into the game folder before the game writes a record; whether it can
// be written is asked of the system without writing. The first record the system refuses
// to write there moves the records to the data folder (through
// GameFolder::setRecordsRefused): the data folder is filled in a hidden folder beside it
// and renamed into place, so it is there whole or not at all.
//
// Where both places hold records of the game, the newer set is used, and the player says
// once, on standard error, which is used and where the other is. The data folder knows
// which records of the game folder it has taken into account (RecordOrigin): a place whose
// records are unchanged since then holds nothing newer. When both changed, the one changed
// last is newer. A data folder that loses is renamed "<key>.older-<n>" beside it, never
// overwritten; a game folder that loses is left as it is. A data folder whose scenario
// has changed (a patch) is found by the game folder's name, and carried over to the new key.
class RecordPlace {
  public:
    // `dataHome` is the user's data folder ($XDG_DATA_HOME, or ~/.local/share).
    RecordPlace(platform::GameFolder& game, std::filesystem::path dataHome);

    // The data folder this game's records go to when they cannot stay in the game folder.
    const std::filesystem::path& dataFolder() const { return folder; }
    // The game's key among the data folder's games (see gameKey).
    std::string key() const { return folder.filename().string(); }

  private:
    void settle(platform::GameFolder& game);
    std::optional<std::filesystem::path> sameNameFolder() const;
    void useDataFolder(platform::GameFolder& game, const std::filesystem::path& found,
                       const RecordSet& inGame, bool conflict);
    void useGameFolder(const std::filesystem::path& found);
    // Fills the data folder from the game folder (unless it is there) and keeps the
    // records in it. Called when the system refused a record in the game folder.
    void moveRecordsToDataFolder(platform::GameFolder& game);
    void say(const std::string& line);

    std::filesystem::path games;  // the data folder of every game
    std::filesystem::path folder; // this game's
    std::filesystem::path gameRoot;
    bool gameWritable = true;
    // Why the data folder cannot take the records, when an older one could not be set aside.
    std::string blocked;
    std::set<std::string> said;
};

// Whether the folder can be written, as the system tells by the process's effective ids and
// the mount, without writing anything.
bool canWriteIn(const std::filesystem::path& folder);

// The key of a game folder among the data folder's games: its folder name and a hash of
// its scenario, so that two games of the same name stay apart and a game moved elsewhere
// keeps its records. Never longer than maxKeyBytes: a long name is cut at a character
// boundary, the hash is always whole.
std::string gameKey(const platform::GameFolder& game);
inline constexpr std::size_t maxKeyBytes = 200;

// The user's data and state folders, as the XDG rules give them.
std::filesystem::path userDataHome();
std::filesystem::path userStateHome();

} // namespace desktop
