/*
 * Turns the player's arguments into a CommandLine and supplies the --help text. parseCommandLine
 * reads the arguments once, left to right, and sets each field as its option appears. The first
 * error returns at once with action Error, and --help also stops the reading. A value can be
 * joined with "=" or given as the next argument.
 */
#include "desktop/command_line.h"

#include "platform/text.h"

namespace desktop {

namespace {

// zoomValue compares against the character '0' + largestZoom, so this must stay a single digit.
constexpr int largestZoom = 4;

// "1" to "4" and nothing else.
std::optional<int> zoomValue(const std::string& text)
{
    // Only a single character passes, so "04", "2.0" and " 2" are refused. For example, "3" gives
    // 3, while "0" and "5" give nothing.
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + largestZoom)
        return std::nullopt;
    return text[0] - '0';
}

CommandLine failed(std::string message)
{
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = std::move(message);
    return line;
}

} // namespace

std::string usageText()
{
    return platform::text(QT_TRANSLATE_NOOP(
        "vnplayer",
        "Usage: vnplayer [OPTION]... [GAME_FOLDER]\n"
        "Plays the visual novel in GAME_FOLDER. Without it: the folder of this program if it\n"
        "holds a game, else the game played last, else a folder chosen in a dialog.\n"
        "The folder holds the scenario file 'datafile' and the game's pictures, music and\n"
        "records. The player writes its records (state.dat, save1.dat..save6.dat,\n"
        "cgmode.dat, endlist.dat) back into it; when the folder cannot be written, into\n"
        "$XDG_DATA_HOME/vnplayer/games/ instead.\n"
        "\n"
        "  --zoom N          show the window at N times its size (1 to 4)\n"
        "  --fullscreen      start full screen (F11 or Alt+Enter switches, Esc leaves)\n"
        "  --integer-scale   full screen at the largest whole factor that fits\n"
        "  --soundfont FILE  the General MIDI soundfont (.sf2 or .sf3) for the music\n"
        "  --continue        continue the story on the page where it was last left\n"
        "  --choose          choose the game folder in a dialog, even when the last one\n"
        "                    played is at hand\n"
        "  --help            show this help and exit\n"
        "  --version         show the version, the libraries and the soundfont, and exit\n"
        "\n"
        "Without --zoom and --fullscreen the window is shown as it was last left (the\n"
        "\"表示\" menu); the first time, at its own size.\n"
        "\n"
        "Environment: VNPLAYER_SOUNDFONT names the soundfont when --soundfont does not.\n"
        "\n"
        "Exit status: 0 when the game ends normally (or the chooser is cancelled), 1 after\n"
        "an error was reported, 2 for a bad command line or game folder.\n"));
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Arguments after --help are never read, so a bad one there goes unreported. An error
        // before --help has already returned.
        if (argument == "--help") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        // Reading goes on after --version, so a later bad argument still turns the result into
        // Error.
        if (argument == "--version") {
            line.action = CommandLine::Action::Version;
        } else if (argument == "--fullscreen") {
            line.fullScreen = true;
        } else if (argument == "--choose") {
            line.choose = true;
        } else if (argument == "--continue") {
            line.continueStory = true;
        } else if (argument == "--integer-scale") {
            line.integerScale = true;
        } else if (argument == "--zoom" || argument.starts_with("--zoom=")) {
            // "--zoom" is 6 bytes, so a longer argument is the "--zoom=" form, whose value starts
            // at byte 7. "--zoom=" alone gives an empty value, and zoomValue refuses it.
            const bool joined = argument.size() > 6;
            if (!joined && i + 1 >= arguments.size())
                return failed(platform::text(QT_TRANSLATE_NOOP("vnplayer", "--zoom needs a value: 1, 2, 3 or 4")));
            // The separate form uses up the next argument, so that argument is never taken as the
            // folder, even if it starts with '-'.
            const std::string value = joined ? argument.substr(7) : arguments[++i];
            line.zoom = zoomValue(value);
            if (!line.zoom)
                return failed(platform::text(
                    QT_TRANSLATE_NOOP("vnplayer", "--zoom takes 1, 2, 3 or 4, not '%1'"), {value}));
        } else if (argument == "--soundfont" || argument.starts_with("--soundfont=")) {
            // The split works as for --zoom, with "--soundfont" being 11 bytes. A joined
            // "--soundfont=" with nothing after it stores an empty path.
            const bool joined = argument.size() > 11;
            if (!joined && i + 1 >= arguments.size())
                return failed(platform::text(QT_TRANSLATE_NOOP("vnplayer", "--soundfont needs a file")));
            line.soundfont = joined ? argument.substr(12) : arguments[++i];
        } else if (argument.starts_with("-") || !line.folder.empty()) {
            return failed(platform::text(QT_TRANSLATE_NOOP("vnplayer", "unexpected argument '%1'"),
                                         {argument}));
        } else {
            line.folder = argument;
        }
    }
    return line;
}

} // namespace desktop
