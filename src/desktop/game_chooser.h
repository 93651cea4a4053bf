#pragma once

#include <filesystem>
#include <optional>
#include <string>

class QString;
class QWidget;

namespace desktop {

class Settings;

// Whether a folder holds a game: its scenario file 'datafile', in any case.
bool holdsGame(const std::filesystem::path& folder);

// Why a folder named on the command line cannot be played (it does not exist, is not a
// folder, or cannot be read), or nothing.
std::optional<std::string> unusableFolder(const std::filesystem::path& folder);

// Asks for the game folder with Qt's own folder chooser (in the user's language, with a
// field where a path can be typed), starting in `start`, until a folder that holds a game
// is chosen: one without 'datafile' gets a message naming what is missing, and the chooser
// again. Nothing when the user cancels. Qt's listing leaves out folders whose names are
// not UTF-8 (raw code page 932 bytes from a Windows disc); such a folder is chosen by
// typing its name as it reads (see folderOnDisk).
std::optional<std::filesystem::path> chooseGameFolder(const std::filesystem::path& start);

// The real path of a path as the chooser gives it. Qt hands names over as text and cannot
// name an entry whose bytes are not UTF-8; each part of the path that names no entry as it
// stands is looked up among its folder's entries by the text the player reads such a name
// as (UTF-8, else code page 932, in Unicode NFC), as it reads the game's own names. Nothing
// when a part is found neither way. Relative paths are taken from the working folder.
std::optional<std::filesystem::path> folderOnDisk(const QString& path);

// The folder to play when none was named: the program's own if it holds a game, else the
// last one played if it still does, else the chooser's; `forceChooser` (--choose) goes to
// the chooser at once. A folder played is remembered for the next time.
std::optional<std::filesystem::path> gameFolderToPlay(const std::filesystem::path& programFolder,
                                                      Settings& settings, bool forceChooser);

} // namespace desktop
