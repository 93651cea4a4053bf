#pragma once

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ui/host.h"
#include "shell/main_window.h"

// The window the benchmarks drive, and the host under it.

// A host for benchmarks: nothing is shown, and an error stops the run loudly, since a
// figure measured past an error box would mean nothing.
class SilentHost : public platform::Host {
public:
    void messageBox(const QString& text, const QString&, platform::MessageIcon) override
    {
        std::fprintf(stderr, "benchmark failed: %s\n", text.toUtf8().constData());
        std::abort();
    }
    void beep() override {}
};

// The main window over a game folder, with the manual clock and no sound device, writing its
// records behind as the player does (their flushes on the writer's thread). Every
// benchmark makes its own and drops it before returning, so that no widget outlives the
// application object that main() owns.
struct GameWindow {
    SilentHost host;
    std::unique_ptr<MainWindow> window;

    // With `soundDevice`, the window opens the sound device (SDL's dummy driver when there
    // is no sound card) and converts its wave sounds in the background, as the player does.
    // `soundfonts` replaces the usual ones.
    explicit GameWindow(const QString& folder, bool soundDevice = false,
                        std::vector<std::filesystem::path> soundfonts = {})
        : window(std::make_unique<MainWindow>(
              WindowServices{.host = host,
                             .folder = platform::GameFolder(folder.toStdString()),
                             .manualClock = true,
                             .openSoundDevice = soundDevice,
                             .writeRecordsBehind = true,
                             .soundfonts = std::move(soundfonts)}))
    {
    }

    MainWindow& operator*() { return *window; }

    // Lets Qt paint whatever the last handler marked as changed.
    static void paint() { QApplication::processEvents(); }
};
