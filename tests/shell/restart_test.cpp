#include <QImage>
#include <gtest/gtest.h>

#include "support/game_files.h"
#include "support/test_window.h"

// A window restarted in place is the window a new start-up gives: the same title, pixel for
// pixel, after the same opening, and the same MCI commands on the way.

namespace {

struct DemoWindow : TestWindow {
    DemoWindow() { copyDemoGame(folder.path()); }

    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    // Start-up to the title menu, as the opening's timer brings it.
    std::vector<std::string> toTheTitle()
    {
        window->mci().clearLog();
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
        std::vector<std::string> sent;
        const std::string root = folder.path().toStdString();
        for (const platform::LogEntry& entry : window->mci().log()) {
            std::string command = entry.command;
            if (const std::size_t at = command.find(root); at != std::string::npos)
                command.replace(at, root.size(), "GAME");
            sent.push_back(command);
        }
        return sent;
    }
    QImage picture() { return window->grab().toImage(); }
};

TEST(Restart, GivesTheWindowANewStartUpGives)
{
    DemoWindow fresh;
    const std::vector<std::string> freshCommands = fresh.toTheTitle();
    const QImage title = fresh.picture();

    // A window that has played: a story begun, pages read with a transition under way, the
    // music on, the load screen seen; then the program ended on an error.
    DemoWindow used;
    used.toTheTitle();
    used.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    for (int i = 0; i < 3; ++i)
        used.run("imgAhead_Click", &MainWindow::imgAhead_Click);
    used->runHandler("error", [] { throw platform::GameError("broken"); });
    ASSERT_TRUE(used.host.programEnded());

    used.host.beginAgain();
    used->restart();
    copyDemoGame(used.folder.path());
    EXPECT_FALSE(used->scenario.isOpen());
    EXPECT_EQ(used.toTheTitle(), freshCommands);
    EXPECT_TRUE(used->state.titleMode);
    EXPECT_FALSE(used->state.gameMode);
    EXPECT_EQ(used.picture(), title);

    // And the story plays as in a new window.
    for (DemoWindow* w : {&fresh, &used}) {
        w->run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
        w->run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }
    EXPECT_EQ(used->ui.Label1->caption(), fresh->ui.Label1->caption());
    EXPECT_EQ(used.picture(), fresh.picture());
}

} // namespace
