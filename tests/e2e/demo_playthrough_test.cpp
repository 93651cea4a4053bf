#include <QDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/files/cp932.h"
#include "support/game_files.h"
#include "support/test_window.h"

// The demo game played in-process from the opening to the end: every branch of every
// choice, the records it writes, a save and its load by both routes, and each extra.

namespace {

// A window on a fresh copy of the demo game folder.
struct DemoGame : TestWindow {
    DemoGame()
    {
        copyDemoGame(folder.path());
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
    }

    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    void answer(int index)
    {
        window->runHandler("imgSel_Click", [this, index] { window->imgSel_Click(index); });
    }
    bool choiceShown() const { return !window->ui.imgSel[0]->isHidden(); }
    std::string file(const std::string& name) const { return readGameFile(folder.path(), name); }

    // Reads on as a player would: ticks the transitions until the read-on button is usable,
    // answers choices from `answers` in turn, and stops when the story is back on the title.
    // Returns the number of pages read.
    int playToTheEnd(std::vector<int> answers)
    {
        int pages = 0;
        for (int step = 0; step < 500 && !window->state.titleMode; ++step) {
            EXPECT_FALSE(host.programEnded()) << host.boxes.back().text.toStdString();
            if (host.programEnded())
                break;
            if (choiceShown()) {
                EXPECT_FALSE(answers.empty());
                if (answers.empty())
                    break;
                answer(answers.front());
                answers.erase(answers.begin());
                continue;
            }
            while (!window->ui.imgAhead->isEnabled() && window->state.transitionKind != 0)
                run("Timer1_Timer", &MainWindow::Timer1_Timer);
            run("imgAhead_Click", &MainWindow::imgAhead_Click);
            ++pages;
        }
        EXPECT_TRUE(answers.empty());
        return pages;
    }

    bool mciSent(const std::string& command) const
    {
        for (const platform::LogEntry& entry : window->mci().log())
            if (entry.command == command)
                return true;
        return false;
    }
};

TEST(DemoPlaythrough, EveryBranchReachesTheEndAndUnlocksTheExtras)
{
    // Choice 1: classroom or library; choice 2: forest or not; choice 3: either answer.
    const std::vector<std::vector<int>> routes = {{0, 1, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}};
    for (const std::vector<int>& route : routes) {
        SCOPED_TRACE(::testing::PrintToString(route));
        DemoGame g;
        ASSERT_FALSE(g.host.programEnded());
        g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
        EXPECT_GT(g.playToTheEnd(route), 10);
        EXPECT_TRUE(g->state.titleMode);
        EXPECT_EQ(g.file("endlist.dat"), "4\r\n1\r\n1\r\n1\r\n1\r\n");
        // Pictures 1, 2, 4 and 6 lie on every route; 3 and 5 on the library and forest ones.
        const std::string records = g.file("cgmode.dat");
        EXPECT_EQ(records.substr(0, 3), "6\r\n");
        EXPECT_EQ(records.substr(3, 8), "#TRUE#\r\n");
        EXPECT_TRUE(g->state.cgSeen[6]);
        EXPECT_EQ(g->state.cgSeen[3], route[0] == 1);
        EXPECT_EQ(g->state.cgSeen[5], route[1] == 0);
        // The title menu laid out again shows the four extras open.
        EXPECT_FALSE(g->ui.CGImage->isHidden());
        EXPECT_TRUE(g->ui.SystemMenu->menuAction()->isEnabled());
        EXPECT_TRUE(g.mciSent("Play MIDI1 from 0 notify"));
        EXPECT_TRUE(g.host.beeps >= 3);
    }
}

TEST(DemoPlaythrough, ASaveAtAChoiceLoadsByBothRoutes)
{
    DemoGame g;
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    for (int i = 0; i < 20 && !g.choiceShown(); ++i) {
        while (!g->ui.imgAhead->isEnabled() && g->state.transitionKind != 0)
            g.run("Timer1_Timer", &MainWindow::Timer1_Timer);
        g.run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }
    ASSERT_TRUE(g.choiceShown());
    EXPECT_EQ(g->state.savePoint, 1);
    g.run("save2_Click", &MainWindow::save2_Click);
    EXPECT_EQ(g.file("save2.dat"), " 1 \r\n");
    const QString firstAnswer = g->ui.lblSel[0]->caption();
    g.answer(1);
    EXPECT_NE(g->ui.lblSel[0]->caption(), firstAnswer);

    g.run("load2_Click", &MainWindow::load2_Click);
    EXPECT_EQ(g->ui.lblSel[0]->caption(), firstAnswer);
    EXPECT_TRUE(g->ui.Label1->isHidden());

    // The load screen: back to the title by the end of the story is long; use the menu's
    // way to the title instead, the end button on the load screen.
    g->state.gameMode = false;
    g->state.titleMode = true;
    g.run("ModeSelect", &MainWindow::ModeSelect);
    g.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
    ASSERT_TRUE(g->state.loadScreenMode);
    g.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
    EXPECT_FALSE(g->state.loadScreenMode);
    EXPECT_EQ(g->ui.lblSel[0]->caption(), firstAnswer);
    g.answer(1);
    EXPECT_FALSE(g.host.programEnded());
}

TEST(DemoPlaythrough, EachExtraWorksOnTheDemosOwnData)
{
    DemoGame g;
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    g.playToTheEnd({1, 0, 0});
    ASSERT_TRUE(g->state.titleMode);

    // The CG gallery: a page, and a seen picture full size.
    g.run("CGImage_Click", &MainWindow::CGImage_Click);
    ASSERT_TRUE(g->state.cgGalleryMode);
    EXPECT_EQ(g->ui.Label2->caption(), QStringLiteral("1枚目"));
    g->runHandler("move", [&] { g->Picture1_MouseMove({}, {}, QPointF(10, 10)); });
    g.run("Picture1_Click", &MainWindow::Picture1_Click);
    EXPECT_TRUE(g->state.cgViewing);
    EXPECT_EQ(g->state.cgIndex, 1);
    g.run("SystemBack_Click", &MainWindow::SystemBack_Click);
    g.run("SystemBack_Click", &MainWindow::SystemBack_Click);
    EXPECT_TRUE(g->state.titleMode);

    // The scene replay: the first scene, read to its end marker.
    g.run("SceneImage_Click", &MainWindow::SceneImage_Click);
    EXPECT_EQ(g->ui.Label1->caption(), QStringLiteral("朝の校舎"));
    g.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    EXPECT_TRUE(g->state.sceneReplayMode);
    g.playToTheEnd({});
    EXPECT_TRUE(g->state.titleMode);
    EXPECT_FALSE(g->state.sceneReplayMode);

    // The music room: the second piece, found whatever the case of its file name.
    g.run("MusicImage_Click", &MainWindow::MusicImage_Click);
    g.run("MusicGo_Click", &MainWindow::MusicGo_Click);
    EXPECT_EQ(g->ui.Label1->caption(), QStringLiteral("01"));
    g->mci().clearLog();
    g.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    ASSERT_GE(g->mci().log().size(), 3u);
    EXPECT_EQ(g->mci().log()[2].command.rfind("Open \"", 0), 0u);
    EXPECT_GT(std::stoi(g->mci().log()[3].reply), 20000);
    g.run("SystemBack_Click", &MainWindow::SystemBack_Click);

    // The movie gallery opens on its entry.
    g.run("AnimeImage_Click", &MainWindow::AnimeImage_Click);
    EXPECT_TRUE(g->state.movieGalleryMode);
    EXPECT_EQ(g->ui.Label1->caption(), QStringLiteral("op"));
    g.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    g.run("SystemBack_Click", &MainWindow::SystemBack_Click);
    EXPECT_TRUE(g->state.titleMode);

    // The end, through the title's end button.
    g.run("EndImage_Click", &MainWindow::EndImage_Click);
    EXPECT_TRUE(g.host.programEnded());
    EXPECT_TRUE(g.host.boxes.empty());
}

} // namespace
