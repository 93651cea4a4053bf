#pragma once

#include <QTemporaryDir>
#include <memory>

#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wave_player.h"
#include "shell/main_window.h"
#include "support/recording_host.h"

// A main window on a temporary game folder with a recording host and a manual clock.
struct TestWindow {
    QTemporaryDir folder;
    RecordingHost host;
    std::unique_ptr<MainWindow> window;

    // With writeRecordsBehind the record files are flushed on the writer's thread, as in
    // the player; the disk has them once the window is gone.
    explicit TestWindow(bool writeRecordsBehind = false)
        : window(std::make_unique<MainWindow>(
              WindowServices{.host = host,
                             .folder = platform::GameFolder(folder.path().toStdString()),
                             .manualClock = true,
                             .writeRecordsBehind = writeRecordsBehind}))
    {
    }

    MainWindow* operator->() { return window.get(); }
    MainWindow& operator*() { return *window; }
};
