#include "shell/main_window.h"

#include "platform/files/cp932.h"
#include "platform/ui/design_pictures.h"

// The scenario reader: the read-on step, the start of a new game from the menu, and the
// message built from the text lines of a page.

namespace {

// The scenario file's name in the game folder, and the file number it is opened under.
constexpr std::string_view scenarioName = "datafile";
constexpr FileHandle scenarioFileNumber = 1;

bool isCommandLine(const std::string& line)
{
    return !line.empty() && line.front() == '.';
}

// Adds one text line, read at `offset`, to the message buffer and shows the buffer in the
// message label.
void appendMessageLine(MainWindow& w, std::size_t offset, const std::string& line)
{
    WidgetSet& ui = w.ui;
    ui.txtTell->setText(ui.txtTell->text() + platform::decodeCp932(line) +
                        QStringLiteral("\r\n"));
    ui.Label1->setCaption(ui.txtTell->text());
    w.storyWatch.lineRead(offset, line);
}

// Reading has stopped and the read-on button waits: the page on the message label is
// shown, unless a load is still finding its save point (a replay is "being positioned"
// throughout, but shows its pages), the story has ended, or a choice took the message's
// place.
void pageStopped(MainWindow& w)
{
    const bool loadPositioning = w.state.loadingGame && !w.state.sceneReplayMode;
    if (loadPositioning || !w.scenario.isOpen() || w.ui.Label1->isHidden())
        return;
    w.storyWatch.pageShown(w.ui.Label1->caption());
}

} // namespace

// The read-on step. A command that reads on starts the step again from the top (the buffer
// is cleared and the next line read); that re-entry is this loop, so a run of any length
// keeps the stack flat.
void MainWindow::imgAhead_Click()
{
    labelsReached.clear();
    withScriptErrorStop([this] {
        for (;;) {
            ui.txtTell->setText(QString());
            storyWatch.pageCleared();
            for (;;) {
                if (scenario.atEnd())
                    return pageStopped(*this);
                const std::size_t offset = scenario.tell();
                const std::string line = scenario.readLine();
                if (isCommandLine(line)) {
                    if (RunCommand(line.substr(1)) == Flow::Stop)
                        return pageStopped(*this);
                    break;
                }
                appendMessageLine(*this, offset, line);
                ui.Label1->show();
                ui.txtTell->hide();
            }
        }
    });
}

void MainWindow::imgAhead_MouseMove()
{
    platform::ui::useDesignCursor(ui.imgAhead, "cursor_readon.ico");
}

void MainWindow::NewGame_Click()
{
    ui.imgSel[0]->hide();
    ui.imgSel[0]->setEnabled(false);
    ui.imgSel[1]->hide();
    ui.imgSel[1]->setEnabled(false);
    startNewGame();
}

// The start of a new game, from the menu or the title: the story before it ends, the
// read-on button, the sound stopped, the scenario opened and its first page read.
void MainWindow::startNewGame()
{
    beginStory(StoryKind::NewGame);
    ui.imgAhead->setEnabled(true);
    ui.imgAhead->show();
    StopAllSound();
    ui.imgAhead->setEnabled(true);
    ui.imgAhead->show();
    ui.txtTell->hide();
    show();
    withScriptErrorStop([this] {
        OpenScenario();
        ReadFirstPage();
    });
}

void MainWindow::OpenScenario()
{
    scenario.open(gameFolder(), scenarioName);
    state.scriptFile = scenarioFileNumber;
}

// The first page of a new game: unlike the read-on step it keeps what the buffer holds and
// leaves the message label's visibility alone.
void MainWindow::ReadFirstPage()
{
    withScriptErrorStop([this] {
        while (!scenario.atEnd()) {
            const std::size_t offset = scenario.tell();
            const std::string line = scenario.readLine();
            if (isCommandLine(line)) {
                if (RunCommand(line.substr(1)) == Flow::ReadOn)
                    imgAhead_Click();
                else
                    pageStopped(*this);
                return;
            }
            appendMessageLine(*this, offset, line);
        }
        pageStopped(*this);
    });
}
