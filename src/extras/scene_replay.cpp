#include "shell/main_window.h"

#include "platform/files/cp932.h"

// Scene replay: the list of replayable scenes, stepped with the music-room arrows, and the
// replay of scene k from the marker "h 2k-1" up to the marker "h 2k".

void MainWindow::SceneImage_Click()
{
    if (state.loadScreenMode) {
        load4_Click();
        return;
    }
    if (state.endingFlags[2] != 1) {
        ui.Label1->setCaption(lockedMessage());
        return;
    }
    switchScreen(&EngineState::sceneReplayMode);
    ReadSceneList();
    ui.Label1->setCaption(platform::decodeCp932(state.sceneTitles[1]));
    state.replayMarker = 1;
    state.replayIndex = 1;
}

void MainWindow::previousScene()
{
    if (state.replayIndex > 1 && state.replayIndex <= state.sceneCount) {
        state.replayMarker = static_cast<std::uint8_t>(state.replayMarker - 2);
        state.replayIndex = static_cast<std::int16_t>(state.replayIndex - 1);
        ui.Label1->setCaption(platform::decodeCp932(state.sceneTitles[state.replayIndex]));
    }
}

void MainWindow::nextScene()
{
    if (state.replayIndex < state.sceneCount) {
        state.replayMarker = static_cast<std::uint8_t>(state.replayMarker + 2);
        state.replayIndex = static_cast<std::int16_t>(state.replayIndex + 1);
        ui.Label1->setCaption(platform::decodeCp932(state.sceneTitles[state.replayIndex]));
    }
}

// Reads the scenario silently from the top to the scene's start marker and plays on from
// there as in a game; the scene's end marker brings the title menu back.
void MainWindow::startReplay()
{
    switchScreen(&EngineState::gameMode);
    state.loadingGame = true;
    state.sceneReplayMode = true;
    showLoadingPicture();
    StopAllSound();
    show();
    withScriptErrorStop([this] {
        OpenScenario();
        if (!scenario.seekAfterCommand("h " + std::to_string(state.replayMarker)))
            return;
        ui.imgAhead->setEnabled(true);
        ui.imgAhead->show();
        imgAhead_Click();
    });
}
