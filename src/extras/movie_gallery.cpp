/*
 * Opens the movie gallery from the title menu, or acts as load slot 6 on the load screen. Steps
 * through the titles with the shared arrows, and plays the shown title's .mpg from the game's avi
 * folder.
 */
#include "shell/main_window.h"

#include "extras/extras.h"
#include "extras/title_list.h"
#include "platform/files/cp932.h"

// The movie gallery: the entries of animelist.dat, stepped with the shared arrows and
// played once on the stage.

void MainWindow::AnimeImage_Click()
{
    if (state.loadScreenMode) {
        load6_Click();
        return;
    }
    if (state.endingFlags[4] != 1) {
        ui.Label1->setCaption(lockedMessage());
        return;
    }
    // readTitleList throws before the assignment, so on a bad file both movieCount and movieTitles
    // keep their old values and the screen stays unchanged.
    if (!readExtrasList(*this, [this] {
            state.movieCount = readTitleList(gameFolder(), "\\animelist.dat", state.movieTitles);
        }))
        return;
    state.movieGalleryMode = true;
    switchScreen(&EngineState::movieGalleryMode);
    StopWave();
    ui.Label1->setCaption(platform::decodeCp932(state.movieTitles[1]));
    state.movieIndex = 1;
}

void showMovieTitle(MainWindow& w)
{
    w.ui.Label1->setCaption(platform::decodeCp932(w.state.movieTitles[w.state.movieIndex]));
}

void playShownMovie(MainWindow& w)
{
    w.PlayMovieFile(w.gameFolder().root().string() + "\\avi\\" +
                    w.state.movieTitles[w.state.movieIndex] + ".mpg");
}
