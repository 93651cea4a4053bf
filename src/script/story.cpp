#include "shell/main_window.h"

// The life of a story: the scenario file open from its beginning to its end, whether the
// story is a replay, and whether it is still being positioned. Every way into a story and
// every way out of one passes through here, so no way out can leave a replay's flags or a
// load's "being positioned" behind for the next story.

void MainWindow::beginStory(StoryKind kind)
{
    endStory();
    if (kind == StoryKind::Replay) {
        state.sceneReplayMode = true;
    } else if (state.sceneReplayMode) {
        // A game begun over a replay (the menu's new game) is no replay: the replay's flag
        // gives way to the game's, and the screen stays as it is.
        state.sceneReplayMode = false;
        state.gameMode = true;
    }
    state.loadingGame = kind != StoryKind::NewGame;
    storyWatch.storyBegun(kind == StoryKind::Replay);
}

// A load has found its save point (or the end of the file); its answers count from here.
void MainWindow::storyPositioned()
{
    state.loadingGame = false;
}

// The screen switch that follows every end of a story (to the title, or to the next
// story's screen) clears the replay's screen flag.
void MainWindow::endStory()
{
    scenario.close();
    state.scriptFile = 0;
    state.loadingGame = false;
    labelsReached.clear();
    storyWatch.storyEnded();
}
