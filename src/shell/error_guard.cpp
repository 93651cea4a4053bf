#include "shell/main_window.h"

#include <cstdio>

#include "shell/platform_services.h"
#include "platform/text.h"
#include "shell/window_setup.h"

// The two ways an error ends the program: the script reader's error stop, and the standard
// report for an error in any other handler. Both end it with exit status 1, and both first
// bring everything to rest, so that the report is the last thing that happens.

namespace {

const QString errorCaption = QStringLiteral("ファイルエラー");
const QString reportCaption = QStringLiteral("コハクノモリアカデミー");

// The program has decided to end on an error. While its box is up the event loop still
// runs, so the timers stop, the sound and the movies stop where they are, and the handler
// guard lets no later event in (the music poll, a record write that failed, a tick).
void haltForTheEnd(WidgetSet& ui, PlatformServices& platform, bool& ending)
{
    ending = true;
    for (platform::ui::Timer* timer : {ui.Timer1, ui.Timer2, ui.Timer3})
        timer->setEnabled(false);
    platform.halt();
}

} // namespace

void MainWindow::runHandler(const char* name, const std::function<void()>& handler)
{
    if (host().programEnded() || ending)
        return;
    if (handlerEntered)
        handlerEntered(name);
    pollTookOver = false;
    try {
        try {
            handler();
        } catch (const std::exception& error) {
            const bool ours = dynamic_cast<const platform::GameError*>(&error) != nullptr;
            haltForTheEnd(ui, *platformServices, ending);
            host().messageBox(
                ours ? QString::fromUtf8(error.what())
                     : platform::qtext(QT_TRANSLATE_NOOP("vnplayer", "Unexpected failure: %1"),
                                       {error.what()}),
                reportCaption, platform::MessageIcon::Critical);
            host().endProgram(platform::ExitStatus::Failure);
        }
    } catch (const platform::ProgramEnded&) {
        // The program has been told to end; the event loop stops after this event.
    }
}

// A record write that failed after its command had returned (its flush or its rename, on
// the writer's thread) ends the program with the standard report, as the write itself would
// have. Said on the standard error too, in case the window is already going.
void reportFailedRecordWrite(MainWindow& window, const std::string& message)
{
    std::fprintf(stderr, "vnplayer: %s\n", message.c_str());
    QMetaObject::invokeMethod(
        &window,
        [&window, message] {
            window.runHandler("RecordWrite", [&] { throw platform::FileAccessError(message); });
        },
        Qt::QueuedConnection);
}

void MainWindow::StopOnScriptError(const platform::GameError& error)
{
    haltForTheEnd(ui, *platformServices, ending);
    host().messageBox(QString::fromUtf8(error.what()), errorCaption,
                      platform::MessageIcon::Exclamation);
    endStory();
    host().endProgram(platform::ExitStatus::Failure);
}
