#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
// again. Nothing when the user cancels.
std::optional<std::filesystem::path> chooseGameFolder(const std::filesystem::path& start);

// The folder to play when none was named: the program's own if it holds a game, else the
// last one played if it still does, else the chooser's; `forceChooser` (--choose) goes to
// the chooser at once. A folder played is remembered for the next time.
std::optional<std::filesystem::path> gameFolderToPlay(const std::filesystem::path& programFolder,
                                                      Settings& settings, bool forceChooser);

} // namespace desktop
