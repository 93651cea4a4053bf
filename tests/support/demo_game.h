#pragma once

#include <cstddef>
#include <vector>

#include "support/game_files.h"
#include "support/test_window.h"

// The demo game in a test window, played as a player would: its handlers run through the
// window's guard, the title brought up by the opening's ticks, and a route through its
// choices read screen by screen.
struct DemoGame : TestWindow {
    DemoGame() { copyDemoGame(folder.path()); }

    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    // The window loaded and the opening played to the title.
    void start()
    {
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
    }
    bool choiceShown() const { return !window->ui.imgSel[0]->isHidden(); }
    bool inStory() const { return window->storyWatch.storyRunning() && !window->state.titleMode; }
    void endTransition()
    {
        while (window->state.transitionKind != 0)
            run("Timer1_Timer", &MainWindow::Timer1_Timer);
    }
    // The next screen as a player reaches it: the read-on button, or the route's answer.
    void next(const std::vector<int>& route, std::size_t& answered)
    {
        if (choiceShown()) {
            const int answer = route.at(answered++);
            window->runHandler("imgSel_Click", [&] { window->imgSel_Click(answer); });
            return;
        }
        endTransition();
        run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }
};
