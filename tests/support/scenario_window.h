#pragma once

#include "support/game_files.h"
#include "support/test_window.h"

// A window on a temporary game folder whose scenario file holds the given bytes.
struct ScenarioWindow : TestWindow {
    explicit ScenarioWindow(const std::string& script, bool writeRecordsBehind = false)
        : TestWindow(writeRecordsBehind)
    {
        writeGameFile(folder.path(), "datafile", script);
    }

    // What the player sees and does, through the same guard as real events.
    void newGame() { window->runHandler("NewGame_Click", [this] { window->NewGame_Click(); }); }
    void click() { window->runHandler("imgAhead_Click", [this] { window->imgAhead_Click(); }); }
    void answer(int index)
    {
        window->runHandler("imgSel_Click", [this, index] { window->imgSel_Click(index); });
    }

    std::string message() const { return window->ui.Label1->caption().toStdString(); }
    std::string buffer() const { return window->ui.txtTell->text().toStdString(); }
};
