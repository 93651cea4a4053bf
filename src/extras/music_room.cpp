/*
 * Holds the music room and the helpers shared by the extras screens. Each shared button handler
 * tests the mode flags one after another rather than exclusively. Which screen responds therefore
 * depends on which flags are set when the click arrives. The music room's title list is read in
 * full before the screen switches. A bad list file shows a message box and leaves the title menu
 * as it was.
 */
#include "shell/main_window.h"

#include "extras/extras.h"
#include "extras/title_list.h"
#include "platform/files/cp932.h"

// The music room, and the four buttons it shares with the movie gallery and the scene
// replay list. Each shared handler asks the screens in a fixed order: movie gallery, music
// room, scene replay.

QString lockedMessage()
{
    return QStringLiteral("ゲームをクリアーしてください。");
}

// Only platform::GameError is caught and reported; any other exception leaves this function.
bool readExtrasList(MainWindow& w, const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const platform::GameError& error) {
        w.host().messageBox(QString::fromUtf8(error.what()),
                            QStringLiteral("コハクノモリアカデミー"),
                            platform::MessageIcon::Exclamation);
        return false;
    }
}

namespace {

void showMusicTitle(MainWindow& w)
{
    w.ui.Label1->setCaption(platform::decodeCp932(w.state.musicTitles[w.state.musicIndex]));
}

} // namespace

void MainWindow::MusicImage_Click()
{
    if (state.loadScreenMode) {
        load5_Click();
        return;
    }
    if (state.endingFlags[3] != 1) {
        ui.Label1->setCaption(lockedMessage());
        return;
    }
    if (!readExtrasList(*this, [this] {
            state.musicCount = readTitleList(gameFolder(), "\\list.dat", state.musicTitles);
        }))
        return;
    switchScreen(&EngineState::musicRoomMode);
    StopWave();
    ui.Label1->setCaption(platform::decodeCp932(state.musicTitles[1]));
    state.musicIndex = 1;
}

void MainWindow::MusicBack_Click()
{
    // The upper bound keeps an index past the list from being stepped. With count 0 and index 1,
    // neither arrow moves.
    if (state.movieGalleryMode && state.movieIndex > 1 && state.movieIndex <= state.movieCount) {
        --state.movieIndex;
        showMovieTitle(*this);
    }
    if (state.musicRoomMode && state.musicIndex > 1 && state.musicIndex <= state.musicCount) {
        --state.musicIndex;
        showMusicTitle(*this);
    }
    if (state.sceneReplayMode)
        previousScene(*this);
}

void MainWindow::MusicGo_Click()
{
    // Stops at the last entry: with 5 titles, index 5 stays 5.
    if (state.movieGalleryMode && state.movieIndex < state.movieCount) {
        ++state.movieIndex;
        showMovieTitle(*this);
    }
    if (state.musicRoomMode && state.musicIndex < state.musicCount) {
        ++state.musicIndex;
        showMusicTitle(*this);
    }
    if (state.sceneReplayMode)
        nextScene(*this);
}

void MainWindow::MusicPlay_Click()
{
    if (state.movieGalleryMode)
        playShownMovie(*this);
    if (state.musicRoomMode) {
        // Looping music is the last step of the click.
        StopMidi();
        PlayMidiLooped(gameFolder().root().string() + "\\midi\\" +
                       state.musicTitles[state.musicIndex] + ".mid");
        // Returning here keeps a click in the music room from also reaching the scene replay
        // branch.
        return;
    }
    if (state.sceneReplayMode)
        startReplay(*this);
}

void MainWindow::MusicStop_Click()
{
    // Movie playback is only stopped here, not closed; Back to the title closes it.
    if (state.movieGalleryMode)
        MMControl1.command("Stop");
    if (state.musicRoomMode)
        StopMidi();
}
