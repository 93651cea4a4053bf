#include <gtest/gtest.h>

#include <functional>

#include "support/front_end_game.h"

// A story begins with a new game (from the title or the menu), a load or a replay, and
// ends however it is left. Whatever the way out of a replay, the next story is a game whose
// choices answer: never a replay, never "being positioned".

namespace {

// A choice on the first page (answer 0 jumps to *yes), a save point before it, then two
// replayable scenes: scene 1 runs into the end command without reaching its end marker,
// scene 2 ends at its marker.
const std::string storyScript = "first\r\n"
                                ".p 1\r\n"
                                ".s\r\n*yes\r\nyes\r\nSkip\r\nno\r\n-\r\n"
                                "after no\r\n.\r\n"
                                ".*yes\r\nafter yes\r\n.\r\n"
                                ".h 1\r\nscene one\r\n.\r\n.E\r\n"
                                ".h 3\r\nscene two\r\n.\r\n.h 4\r\n";

struct Story : FrontEndWindow {
    Story() : FrontEndWindow(storyScript, "4\r\n0\r\n1\r\n0\r\n0\r\n")
    {
        writeGameFile(folder.path(), "Scenelist.dat", "2\r\none\r\ntwo\r\n");
        writeGameFile(folder.path(), "save1.dat", " 1 \r\n");
        startAndOpen();
    }
    void replayScene(int scene)
    {
        run("SceneImage_Click", &MainWindow::SceneImage_Click);
        for (int i = 1; i < scene; ++i)
            run("MusicGo_Click", &MainWindow::MusicGo_Click);
        run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    }
};

struct WayOut {
    const char* what;
    int scene;
    // Leaves the replay and begins the next story, which stops at the first choice.
    std::function<void(Story&)> leave;
};

TEST(Story, EveryWayOutOfAReplayLeavesAGameWhoseChoicesAnswer)
{
    const WayOut ways[] = {
        {"the scene runs into the end command; a new game from the title", 1,
         [](Story& s) {
             s.click(); // .E: the title comes back
             ASSERT_TRUE(s->state.titleMode);
             s.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
         }},
        {"the scene ends at its marker; a new game from the title", 2,
         [](Story& s) {
             s.click(); // .h 4: the title comes back
             ASSERT_TRUE(s->state.titleMode);
             s.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
         }},
        {"a new game from the menu during the replay", 1, [](Story& s) { s.newGame(); }},
        {"a load from the menu during the replay", 1,
         [](Story& s) { s.run("load1_Click", &MainWindow::load1_Click); }},
        {"the scene runs into the end command; a load from the load screen", 1,
         [](Story& s) {
             s.click();
             s.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
             s.run("NewGameImage_Click", &MainWindow::NewGameImage_Click); // slot 1
         }},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.what);
        Story s;
        s.replayScene(way.scene);
        ASSERT_TRUE(s->state.sceneReplayMode);
        ASSERT_TRUE(s->state.loadingGame);
        way.leave(s);
        ASSERT_FALSE(s.host.programEnded());
        EXPECT_FALSE(s->state.sceneReplayMode);
        EXPECT_FALSE(s->state.loadingGame);
        EXPECT_TRUE(s->state.gameMode);
        EXPECT_EQ(s->ui.lblSel[0]->caption(), QStringLiteral("yes"));
        s.answer(0);
        EXPECT_EQ(s.message(), "after yes\r\n");
    }
}

TEST(Story, TheEndCommandDuringAReplayEndsTheStory)
{
    Story s;
    s.replayScene(1);
    EXPECT_EQ(s.message(), "scene one\r\n");
    s.click();
    EXPECT_TRUE(s->state.titleMode);
    EXPECT_FALSE(s->state.gameMode);
    EXPECT_FALSE(s->state.sceneReplayMode);
    EXPECT_FALSE(s->state.loadingGame);
    EXPECT_FALSE(s->scenario.isOpen());
    EXPECT_EQ(s->state.scriptFile, 0);
}

} // namespace
