#include "shell/main_window.h"

#include "extras/extras.h"
#include "platform/files/cp932.h"
#include "platform/text.h"

// Scene replay: the list of replayable scenes, stepped with the music-room arrows, and the
// replay of scene k from the marker "h 2k-1" up to the marker "h 2k".

namespace {

std::string startMarker(const EngineState& state)
{
    return "h " + std::to_string(state.replayMarker);
}

void showSceneTitle(MainWindow& w)
{
    w.ui.Label1->setCaption(platform::decodeCp932(w.state.sceneTitles[w.state.replayIndex]));
}

// Whether the scenario holds the chosen scene's start marker. A replay without one would
// leave the player on the loading picture with nothing to read and no way back, so it is
// refused before anything changes: a box names the scene and the missing marker, and the
// replay list stays. A scenario that cannot be opened counts as found, so that the start
// reports it through the script's error stop as before.
bool sceneStartFound(MainWindow& w)
{
    ScenarioFile scenario;
    try {
        scenario.open(w.gameFolder(), "datafile");
    } catch (const platform::GameError&) {
        return true;
    }
    if (scenario.seekAfterCommand(startMarker(w.state)))
        return true;
    w.host().messageBox(
        platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "The scene \"%1\" cannot be replayed: the "
                                                      "scenario has no line \".%2\" where the scene begins."),
                        {platform::decodeCp932(w.state.sceneTitles[w.state.replayIndex]).toStdString(),
                         startMarker(w.state)}),
        QStringLiteral("コハクノモリアカデミー"), platform::MessageIcon::Exclamation);
    return false;
}

} // namespace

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

void previousScene(MainWindow& w)
{
    EngineState& state = w.state;
    if (state.replayIndex > 1 && state.replayIndex <= state.sceneCount) {
        state.replayMarker = static_cast<std::uint8_t>(state.replayMarker - 2);
        state.replayIndex = static_cast<std::int16_t>(state.replayIndex - 1);
        showSceneTitle(w);
    }
}

void nextScene(MainWindow& w)
{
    EngineState& state = w.state;
    if (state.replayIndex < state.sceneCount) {
        state.replayMarker = static_cast<std::uint8_t>(state.replayMarker + 2);
        state.replayIndex = static_cast<std::int16_t>(state.replayIndex + 1);
        showSceneTitle(w);
    }
}

// Reads the scenario silently from the top to the scene's start marker and plays on from
// there as in a game; the scene's end marker brings the title menu back.
void startReplay(MainWindow& w)
{
    if (!sceneStartFound(w))
        return;
    w.switchScreen(&EngineState::gameMode);
    w.beginStory(MainWindow::StoryKind::Replay);
    w.showLoadingPicture();
    w.StopAllSound();
    w.show();
    w.withScriptErrorStop([&w] {
        w.OpenScenario();
        if (!w.scenario.seekAfterCommand(startMarker(w.state)))
            return;
        w.ui.imgAhead->setEnabled(true);
        w.ui.imgAhead->show();
        w.imgAhead_Click();
    });
}
