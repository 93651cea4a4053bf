#include "shell/main_window.h"

#include "extras/title_list.h"
#include "platform/files/cp932.h"

// The music room, and the four buttons it shares with the movie gallery and the scene
// replay list. Each shared handler asks the screens in a fixed order: movie gallery, music
// room, scene replay.

QString MainWindow::lockedMessage()
{
    return QStringLiteral("ゲームをクリアーしてください。");
}

// A list file that cannot be used keeps its screen closed: the player is told which file
// and what is wrong, and the title menu stays.
bool MainWindow::readExtrasList(const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const platform::GameError& error) {
        host().messageBox(QString::fromUtf8(error.what()), QStringLiteral("コハクノモリアカデミー"),
                          platform::MessageIcon::Exclamation);
        return false;
    }
}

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
    if (!readExtrasList([this] {
            state.musicCount = readTitleList(gameFolder(), "\\list.dat", state.musicTitles);
        }))
        return;
    switchScreen(&EngineState::musicRoomMode);
    StopWave();
    ui.Label1->setCaption(platform::decodeCp932(state.musicTitles[1]));
    state.musicIndex = 1;
}

void MainWindow::showMusicTitle()
{
    ui.Label1->setCaption(platform::decodeCp932(state.musicTitles[state.musicIndex]));
}

void MainWindow::MusicBack_Click()
{
    if (state.movieGalleryMode && state.movieIndex > 1 && state.movieIndex <= state.movieCount) {
        --state.movieIndex;
        showMovieTitle();
    }
    if (state.musicRoomMode && state.musicIndex > 1 && state.musicIndex <= state.musicCount) {
        --state.musicIndex;
        showMusicTitle();
    }
    if (state.sceneReplayMode)
        previousScene();
}

void MainWindow::MusicGo_Click()
{
    if (state.movieGalleryMode && state.movieIndex < state.movieCount) {
        ++state.movieIndex;
        showMovieTitle();
    }
    if (state.musicRoomMode && state.musicIndex < state.musicCount) {
        ++state.musicIndex;
        showMusicTitle();
    }
    if (state.sceneReplayMode)
        nextScene();
}

void MainWindow::MusicPlay_Click()
{
    if (state.movieGalleryMode)
        playShownMovie();
    if (state.musicRoomMode) {
        // Looping music is the last step of the click.
        StopMidi();
        PlayMidiLooped(gameFolder().root().string() + "\\midi\\" +
                       state.musicTitles[state.musicIndex] + ".mid");
        return;
    }
    if (state.sceneReplayMode)
        startReplay();
}

void MainWindow::MusicStop_Click()
{
    if (state.movieGalleryMode)
        MMControl1.command("Stop");
    if (state.musicRoomMode)
        StopMidi();
}
