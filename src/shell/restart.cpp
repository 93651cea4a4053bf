#include "shell/main_window.h"

#include <QCoreApplication>
#include <QDialog>

#include "shell/platform_services.h"

// A new start-up without a new window, for a host that plays one game after another in one
// process (the fuzzer): the story ends, every timer, sound and movie stops, no call queued by
// the last game is left, and the engine state and every widget, menu item and timer are as
// the window was built. The game folder's records are the host's to put back; the sound
// device, the synthesizer and the soundfont stay, as they hold nothing of the game.
void MainWindow::restart()
{
    endStory();
    MMControl1.command("Close");
    MMControl1.Notify = MMControl1.Wait = MMControl1.Shareable = false;
    MMControl1.DeviceType.clear();
    MMControl1.FileName.clear();
    MMControl1.hWndDisplay = nullptr;
    platformServices->mci.send("close all");
    platformServices->mci.clearLog();
    platformServices->wave.stop();
    services.folder.forgetEntries();
    delete frmAbout;
    QCoreApplication::removePostedEvents(this);
    state = EngineState{};
    scriptReading = 0;
    ending = false;
    pollTookOver = false;
    labelsReached.clear();
    built.restore();
}
