#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// What the player was asked to do on its command line.
struct CommandLine {
    enum class Action { Play, Help, Version, Error };
    Action action = Action::Play;
    // For Error: what was wrong, naming the argument.
    std::string error;
    // The game folder; empty for the folder of the program.
    std::filesystem::path folder;
    std::optional<int> zoom;
    bool fullScreen = false;
    bool integerScale = false;
    std::optional<std::filesystem::path> soundfont;
    // Ask for the game folder even when the last one played could be opened.
    bool choose = false;
    // Continue the story where it was last left, once the title is up.
    bool continueStory = false;
};

// Reads the arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string usageText();

} // namespace desktop
