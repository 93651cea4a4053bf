#include "shell/main_window.h"

#include "platform/files/cp932.h"

// Choices between two answers and jumps to labels.

namespace {
const std::string skipTarget = "Skip";
} // namespace

// Moves the reader to the line after the first label line from the top whose command text
// is the label, byte for byte. Without one the file is left at its end and nothing more is
// read.
bool MainWindow::SeekLabel(const std::string& label)
{
    bool found = false;
    withScriptErrorStop([&] {
        scenario.rewind();
        found = scenario.seekAfterCommand(label);
    });
    return found;
}

void MainWindow::noteLabelReached(const std::string& label)
{
    if (!labelsReached.emplace(scenario.tell(), ui.Timer3->enabled()).second) {
        throw platform::GameError("The scenario loops without end: the jump to " +
                                  platform::displayQuoted(label) +
                                  " comes back to its label before any page ends");
    }
}

void MainWindow::JumpToLabel(const std::string& label)
{
    if (SeekLabel(label))
        imgAhead_Click();
}

void MainWindow::ShowChoices()
{
    host().beep();
    ui.txtTell->hide();
    ui.imgAhead->hide();
    ui.imgAhead->setEnabled(false);
    for (long i = 0; i <= 1; ++i) {
        ui.imgSel[i]->show();
        ui.imgSel[i]->setEnabled(true);
        ui.lblSel[i]->show();
        ui.lblSel[i]->setEnabled(true);
    }
    ui.Label1->hide();
    withScriptErrorStop([this] {
        for (long i = 0; i <= 1; ++i) {
            state.choiceLines[i] = scenario.readLine();
            ui.lblSel[i]->setCaption(platform::decodeCp932(scenario.readLine()));
        }
        scenario.readLine();
    });
}

void MainWindow::answerChosen(int index)
{
    if (state.loadingGame)
        return;
    ui.lblSel[0]->setCaption(QString());
    ui.lblSel[1]->setCaption(QString());
    ui.txtTell->show();
    ui.imgAhead->setEnabled(true);
    ui.imgAhead->show();
    for (long i = 0; i <= 1; ++i) {
        ui.imgSel[i]->hide();
        ui.imgSel[i]->setEnabled(false);
    }
    const std::string target = state.choiceLines[index];
    if (target != skipTarget)
        JumpToLabel(target);
    else
        imgAhead_Click();
}

void MainWindow::imgSel_Click(int index)
{
    answerChosen(index);
}

void MainWindow::lblSel_Click(int index)
{
    answerChosen(index);
}

void MainWindow::imgSel_MouseMove(int)
{
    ui.imgSel[0]->setCursor(choiceCursor);
    ui.imgSel[1]->setCursor(choiceCursor);
}

void MainWindow::lblSel_MouseMove(int)
{
    ui.lblSel[0]->setCursor(choiceCursor);
    ui.lblSel[1]->setCursor(choiceCursor);
}
