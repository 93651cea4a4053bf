#include "shell/main_window.h"

#include "platform/files/record_file.h"

// Loading a slot: the scenario reopened and read silently up to the save point the slot
// holds, then read on from there, which ends on the choice that follows the save point.

std::optional<std::int16_t> MainWindow::readSlot(int slot) const
{
    try {
        platform::RecordReader file(gameFolder(), slotFileName(slot));
        return static_cast<std::int16_t>(file.readNumber(INT16_MIN, INT16_MAX));
    } catch (const platform::GameError&) {
        return std::nullopt;
    }
}

// The slot is checked before anything changes: a slot that cannot be loaded is refused
// with the beep, and the game on screen goes on.
void MainWindow::LoadSlot(int slot)
{
    const std::optional<std::int16_t> saved = readSlot(slot);
    if (!saved) {
        host().beep();
        return;
    }
    beginStory(StoryKind::Load);
    switchScreen(&EngineState::gameMode);
    showLoadingPicture();
    StopAllSound();
    state.savePoint = *saved;
    LoadPart();
    // Looping music started by the read-on (a "y" after the save point, or the title that
    // an end command brings) takes the event over: the rest of the load is not done. The
    // story counts as positioned all the same.
    if (!musicPollTookOver()) {
        ui.imgAhead->hide();
        ui.imgAhead->setEnabled(false);
        for (long i = 0; i <= 1; ++i) {
            ui.lblSel[i]->show();
            ui.lblSel[i]->setEnabled(true);
        }
        ui.txtTell->hide();
        ui.Label1->hide();
    }
    storyPositioned();
    storyWatch.slotLoaded(slot);
}

void MainWindow::showLoadingPicture()
{
    showStagePicture(loadingPicture);
}

void MainWindow::LoadPart()
{
    show();
    withScriptErrorStop([this] {
        OpenScenario();
        if (scenario.seekAfterSavePoint(std::to_string(state.savePoint)))
            imgAhead_Click();
    });
}

void MainWindow::load1_Click() { LoadSlot(1); }
void MainWindow::load2_Click() { LoadSlot(2); }
void MainWindow::load3_Click() { LoadSlot(3); }
void MainWindow::load4_Click() { LoadSlot(4); }
void MainWindow::load5_Click() { LoadSlot(5); }
void MainWindow::load6_Click() { LoadSlot(6); }
