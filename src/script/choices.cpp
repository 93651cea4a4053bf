/*
 * Shows a two-answer choice read from the scenario and acts on the answer. ShowChoices reads each
 * answer's target line and caption line, then one more line, and hides the read-on button. A click
 * on either answer restores the message view and then either jumps to the target label or reads
 * on. SeekLabel and noteLabelReached also serve the command dispatcher's jumps.
 */
#include "shell/main_window.h"

#include "platform/files/cp932.h"
#include "platform/text.h"
#include "platform/ui/design_pictures.h"

// Choices between two answers and jumps to labels.

namespace {
// A target line equal to this reads on from just past the choice lines instead of jumping.
const std::string skipTarget = "Skip";
} // namespace

// Moves the reader to the line after the first label line from the top whose command text
// is the label, byte for byte. Without one the file is left at its end and nothing more is
// read.
bool MainWindow::SeekLabel(const std::string& label)
{
    // Stays false if a script error stops the seek.
    bool found = false;
    withScriptErrorStop([&] {
        scenario.rewind();
        found = scenario.seekAfterCommand(label);
    });
    return found;
}

void MainWindow::noteLabelReached(const std::string& label)
{
    // The key is the position after the label and whether the movie timer runs. The set is emptied
    // at each read-on step and at the end of a story, so a second arrival at the same key within
    // one step means no page ended in between.
    if (!labelsReached.emplace(scenario.tell(), ui.Timer3->enabled()).second) {
        throw platform::GameError(platform::text(
            QT_TRANSLATE_NOOP("vnplayer", "The scenario loops without end: the jump to %1 comes back "
                                          "to its label before any page ends"),
            {platform::displayQuoted(label)}));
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
            // Lines come as target, caption, target, caption; the fifth line read is discarded.
            state.choiceLines[i] = scenario.readLine();
            ui.lblSel[i]->setCaption(platform::decodeCp932(scenario.readLine()));
        }
        scenario.readLine();
    });
    storyWatch.choiceShown(ui.lblSel[0]->caption(), ui.lblSel[1]->caption());
}

namespace {

// The two answer handlers do the same.
void answerChosen(MainWindow& w, int index)
{
    // While a load is still being positioned, answers are ignored.
    if (w.state.loadingGame)
        return;
    w.storyWatch.choiceTaken(index, w.ui.lblSel[index]->caption());
    w.ui.lblSel[0]->setCaption(QString());
    w.ui.lblSel[1]->setCaption(QString());
    w.ui.txtTell->show();
    w.ui.imgAhead->setEnabled(true);
    w.ui.imgAhead->show();
    for (long i = 0; i <= 1; ++i) {
        w.ui.imgSel[i]->hide();
        w.ui.imgSel[i]->setEnabled(false);
    }
    const std::string target = w.state.choiceLines[index];
    if (target != skipTarget)
        w.JumpToLabel(target);
    else
        w.imgAhead_Click();
}

} // namespace

void MainWindow::imgSel_Click(int index)
{
    answerChosen(*this, index);
}

void MainWindow::lblSel_Click(int index)
{
    answerChosen(*this, index);
}

void MainWindow::imgSel_MouseMove(int)
{
    platform::ui::useDesignCursor(ui.imgSel[0], "cursor_choice.ico");
    platform::ui::useDesignCursor(ui.imgSel[1], "cursor_choice.ico");
}

void MainWindow::lblSel_MouseMove(int)
{
    platform::ui::useDesignCursor(ui.lblSel[0], "cursor_choice.ico");
    platform::ui::useDesignCursor(ui.lblSel[1], "cursor_choice.ico");
}
