#include "read_ahead/read_ahead.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/files/number_text.h"
#include "platform/ui/picture_file.h"
#include "shell/main_window.h"

namespace read_ahead {

namespace {

// The picture files a command line will load, as the game names them: a transition loads
// picture n + 1 (the incoming one) and n, the picture command n. None for any other line
// or for a number the command itself would refuse.
std::vector<std::string> picturesOf(std::string_view line)
{
    if (line.size() < 2 || line[0] != '.')
        return {};
    const char letter = line[1];
    if (letter != 'a' && letter != 'b' && letter != 'c' && letter != 'd')
        return {};
    const std::string argument(line.size() > 3 ? line.substr(3) : std::string_view());
    try {
        if (letter == 'c')
            return {MainWindow::PictureFileName(argument)};
        const std::int32_t n = platform::parseInt32(argument, "");
        if (n == INT32_MAX)
            return {};
        return {MainWindow::PictureFileName(std::to_string(n + 1)),
                MainWindow::PictureFileName(argument)};
    } catch (const platform::GameError&) {
        return {};
    }
}

} // namespace

ReadAhead::ReadAhead(MainWindow& window, Options options) : window(window), options(options)
{
    window.storyWatch.add(*this);
}

ReadAhead::~ReadAhead()
{
    window.storyWatch.remove(*this);
    preparer.cancel();
}

// From a line on, as the story will read it: a jump goes on at its label, a choice or the
// end of the story ends the reading (the answers are read once the choice shows).
void ReadAhead::scan(std::size_t at, std::size_t& linesLeft, std::vector<std::string>& pictures) const
{
    const ScenarioFile& scenario = window.scenario;
    for (; linesLeft > 0 && at < scenario.size(); --linesLeft) {
        const std::string_view line = scenario.lineAt(at);
        for (std::string& picture : picturesOf(line)) {
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(std::move(picture));
        }
        if (pictures.size() >= options.pictures)
            return;
        if (line.size() >= 2 && line[0] == '.' && (line[1] == 's' || line[1] == 'E'))
            return;
        if (line.size() >= 2 && line[0] == '.' && line[1] == 'j')
            at = scenario.offsetAfterCommand(line.size() > 3 ? line.substr(3) : std::string_view());
        else
            at = scenario.nextLineAt(at);
    }
}

std::vector<std::filesystem::path> ReadAhead::picturesAhead() const
{
    if (!window.scenario.isOpen())
        return {};
    std::size_t linesLeft = options.lines;
    std::vector<std::string> pictures;
    scan(window.scenario.tell(), linesLeft, pictures);
    // A choice on screen: its answers' targets too ("Skip" reads on from here).
    if (!window.ui.imgSel[0]->isHidden()) {
        for (long i = 0; i <= 1; ++i) {
            const std::string& target = window.state.choiceLines[i];
            if (target != "Skip")
                scan(window.scenario.offsetAfterCommand(target), linesLeft, pictures);
        }
    }
    pictures.resize(std::min(pictures.size(), options.pictures));
    // Where the files lie is asked of the game folder here, on the window's thread.
    std::vector<std::filesystem::path> files;
    for (const std::string& picture : pictures) {
        try {
            files.push_back(window.gameFolder().resolve(picture));
        } catch (const platform::GameError&) {
        }
    }
    return files;
}

void ReadAhead::prepareAhead()
{
    std::vector<Preparer::Job> jobs;
    for (std::filesystem::path& file : picturesAhead())
        jobs.push_back([file = std::move(file)] { platform::ui::preparePicture(file); });
    preparer.request(std::move(jobs));
}

void ReadAhead::pageShown(const ShownPage&)
{
    prepareAhead();
}

void ReadAhead::choiceShown(const QString&, const QString&)
{
    prepareAhead();
}

void ReadAhead::storyEnded()
{
    preparer.cancel();
}

} // namespace read_ahead
