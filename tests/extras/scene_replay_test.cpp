/*
 * Tests scene replay: Scenelist.dat names three scenes, and playing one runs the shared scenario
 * from that scene's start marker until the story reaches another marker. The Replay fixture opens
 * with the second end flag set, and reuses the music room's back, go and play buttons for stepping
 * through the titles and playing a scene.
 */
#include <gtest/gtest.h>

#include "support/front_end_game.h"

namespace {

// Scene one runs from .h 1, scene two from .h 3 with a stray .h 2 inside it, and scene three from
// .h 5 through a choice to .h 6.
const std::string replayScript = "story\r\n.\r\n"
                                 ".h 1\r\nscene one\r\n.\r\n.h 2\r\n"
                                 ".h 3\r\nscene two\r\n.\r\n.h 2\r\nafter other marker\r\n.\r\n"
                                 ".h 4\r\n"
                                 ".h 5\r\nscene three\r\n.\r\n"
                                 ".s\r\nSkip\r\nyes\r\nSkip\r\nno\r\n-\r\n"
                                 "after choice\r\n.\r\n.h 6\r\nafter the end\r\n.\r\n";

struct Replay : FrontEndWindow {
    // The second flag is the one that opens replay; LockedUntilTheSecondFlagIsSet clears it.
    explicit Replay(const char* flags = "4\r\n0\r\n1\r\n0\r\n0\r\n")
        : FrontEndWindow(replayScript, flags)
    {
        writeGameFile(folder.path(), "Scenelist.dat",
                      "3\r\n" + platform::toCp932("朝の校舎") + "\r\n\"Library, map\"\r\nPromise\r\n");
        startAndOpen();
    }
    void open() { run("SceneImage_Click", &MainWindow::SceneImage_Click); }
    void previous() { run("MusicBack_Click", &MainWindow::MusicBack_Click); }
    void next() { run("MusicGo_Click", &MainWindow::MusicGo_Click); }
    void play() { run("MusicPlay_Click", &MainWindow::MusicPlay_Click); }
    QString shown() const { return window->ui.Label1->caption(); }
};

TEST(SceneReplay, LockedUntilTheSecondFlagIsSet)
{
    Replay r("4\r\n1\r\n0\r\n1\r\n1\r\n");
    r.open();
    EXPECT_EQ(r.shown(), QStringLiteral("ゲームをクリアーしてください。"));
    EXPECT_FALSE(r->state.sceneReplayMode);
    EXPECT_TRUE(r->state.titleMode);
}

TEST(SceneReplay, SteppingThroughTheTitles)
{
    Replay r;
    r.open();
    ASSERT_FALSE(r.host.programEnded());
    EXPECT_TRUE(r->state.sceneReplayMode);
    EXPECT_EQ(r.shown(), QStringLiteral("朝の校舎"));
    EXPECT_TRUE(r->ui.MusicStop->isHidden());
    EXPECT_FALSE(r->ui.MusicPlay->isHidden());
    r.previous();
    EXPECT_EQ(r->state.replayIndex, 1);
    r.next();
    r.next();
    r.next();
    EXPECT_EQ(r.shown(), QStringLiteral("Promise"));
    EXPECT_EQ(r->state.replayIndex, 3);
    // Each title carries its start marker: the third maps to 5, the second to 3.
    EXPECT_EQ(r->state.replayMarker, 5);
    r.previous();
    EXPECT_EQ(r.shown(), QStringLiteral("Library, map"));
    EXPECT_EQ(r->state.replayMarker, 3);
}

TEST(SceneReplay, TheThirdSceneRunsFromMarkerFiveToSix)
{
    Replay r;
    r.open();
    r.next();
    r.next();
    r.play();
    ASSERT_FALSE(r.host.programEnded());
    EXPECT_TRUE(r->state.gameMode);
    EXPECT_TRUE(r->state.sceneReplayMode);
    EXPECT_EQ(r.message(), "scene three\r\n");
    // The choice does nothing in a replay; the next click reads its lines as text.
    r.click();
    EXPECT_EQ(r.host.beeps, 0);
    r.click();
    EXPECT_EQ(r.message(), "Skip\r\nyes\r\nSkip\r\nno\r\n-\r\nafter choice\r\n");
    // Marker 6 ends the replay: the title menu comes back and answers count again.
    r.click();
    EXPECT_TRUE(r->state.titleMode);
    EXPECT_FALSE(r->state.sceneReplayMode);
    EXPECT_FALSE(r->state.gameMode);
    EXPECT_FALSE(r->state.loadingGame);
    EXPECT_FALSE(r->ui.NewGameImage->isHidden());
}

TEST(SceneReplay, AnotherMarkerInsideTheSceneHidesTheReadOnButton)
{
    Replay r;
    r.open();
    r.next();
    r.play();
    EXPECT_EQ(r.message(), "scene two\r\n");
    // The read-on button is visible at the start and hidden once the replay meets .h 2, yet the
    // replay goes on.
    EXPECT_FALSE(r->ui.imgAhead->isHidden());
    r.click();
    EXPECT_EQ(r.message(), "after other marker\r\n");
    EXPECT_TRUE(r->ui.imgAhead->isHidden());
    EXPECT_TRUE(r->state.sceneReplayMode);
}

// A scene whose start marker is not in the scenario is not replayed: a box names the scene
// and the marker, and the replay list stays as it was, its music playing.
TEST(SceneReplay, ASceneWithoutItsStartMarkerIsRefused)
{
    Replay r;
    // Replaces the scenario after startup but before play, so the replay reads a file without .h
    // 3.
    writeGameFile(r.folder.path(), "datafile", "story\r\n.\r\n.h 1\r\nscene one\r\n.\r\n.h 2\r\n");
    r.open();
    r.next();
    r->mci().clearLog();
    r.play();
    ASSERT_FALSE(r.host.programEnded());
    ASSERT_EQ(r.host.boxes.size(), 1u);
    EXPECT_TRUE(r.host.boxes[0].text.contains(QStringLiteral("Library, map")));
    EXPECT_TRUE(r.host.boxes[0].text.contains(QStringLiteral(".h 3")));
    EXPECT_TRUE(r->state.sceneReplayMode);
    EXPECT_FALSE(r->state.gameMode);
    EXPECT_FALSE(r->state.loadingGame);
    EXPECT_FALSE(r->scenario.isOpen());
    EXPECT_FALSE(r->ui.MusicPlay->isHidden());
    EXPECT_EQ(r.shown(), QStringLiteral("Library, map"));
    // The stage keeps the title picture.
    EXPECT_EQ(r.stageColour(), frontEndColour("data/題名.jpg"));
    EXPECT_TRUE(r->mci().log().empty()); // the title music goes on
    // The scene that is there still replays.
    r.previous();
    r.play();
    EXPECT_EQ(r.message(), "scene one\r\n");
    EXPECT_TRUE(r->state.gameMode);
}

} // namespace
