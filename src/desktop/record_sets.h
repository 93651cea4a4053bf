#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

// The game's record files as sets, for deciding which of two places holds the newer ones,
// and the filling of a data folder with a set in one step.

namespace desktop {

// One record file in a place.
struct RecordCopy {
    std::filesystem::path path;
    std::string digest;      // SHA-256 of its bytes in hex; "?" when it cannot be read
    std::int64_t written{0}; // its last change, in nanoseconds since the epoch
};

// A place's records by the game's name for them ("state.dat"), each found in the folder
// without regard to case; a record the place lacks is not in the map.
using RecordSet = std::map<std::string, RecordCopy>;
// The same by content alone: name and digest.
using RecordDigests = std::map<std::string, std::string>;

RecordSet readRecordSet(const std::filesystem::path& folder);
RecordDigests digestsOf(const RecordSet& records);

// The latest change among the records of `mine` that `other` lacks or holds with other
// bytes; the earliest time there is when there are none.
std::int64_t newestDifferent(const RecordSet& mine, const RecordSet& other);

// What a data folder knows of the game folder it belongs to: where that is, and the
// records it held when they were last taken into account (when the data folder was filled,
// or last chosen over them). Kept in the data folder beside the records, in a file the
// game never reads (originFileName).
struct RecordOrigin {
    std::filesystem::path gameFolder;
    RecordDigests records;
};
inline constexpr const char* originFileName = ".vnplayer-origin";

std::optional<RecordOrigin> readOrigin(const std::filesystem::path& dataFolder);
// Throws platform::FileAccessError.
void writeOrigin(const std::filesystem::path& dataFolder, const RecordOrigin& origin);

// Makes `target` (which does not exist yet) holding a copy of each record of `records`,
// under the same name, bytes and time of change, and `origin`. The copies are made in a
// hidden folder beside it, which is then renamed: the folder is there whole or not at all.
// The hidden folders that fills killed half-way left are removed. Returns what went wrong,
// or nothing.
std::optional<std::string> fillFolder(const std::filesystem::path& target, const RecordSet& records,
                                      const RecordOrigin& origin);

// Removes the data folder's records and origin, and the folder itself when nothing else is
// left in it. Used only for a folder whose records the game folder holds too.
void removeRecordFolder(const std::filesystem::path& folder);

// Renames `folder` to the first free "<name>.older-<n>"; gives the new path, or nothing
// (with `error` set) when it cannot.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& folder,
                                              std::error_code& error);

} // namespace desktop
