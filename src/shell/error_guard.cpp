#include "shell/main_window.h"

#include <cstdio>

// The two ways an error ends the program: the script reader's error stop, and the standard
// report for an error in any other handler.

namespace {
const QString errorCaption = QStringLiteral("ファイルエラー");
const QString reportCaption = QStringLiteral("コハクノモリアカデミー");
} // namespace

void MainWindow::runHandler(const char* name, const std::function<void()>& handler)
{
    if (host().programEnded())
        return;
    if (handlerEntered)
        handlerEntered(name);
    try {
        try {
            handler();
        } catch (const platform::GameError& error) {
            reportFatal(QString::fromUtf8(error.what()));
        } catch (const std::exception& error) {
            reportFatal(QStringLiteral("Unexpected failure: ") + QString::fromUtf8(error.what()));
        }
    } catch (const platform::ProgramEnded&) {
        // The program has been told to end; the event loop stops after this event.
    }
}

void MainWindow::reportFatal(const QString& description)
{
    host().messageBox(description, reportCaption, platform::MessageIcon::Critical);
    host().endProgram();
}

// A record write that failed after its command had returned (its flush or its rename, on
// the writer's thread) ends the program with the standard report, as the write itself would
// have. Said on the standard error too, in case the window is already going.
void MainWindow::reportFailedRecordWrite(const std::string& message)
{
    std::fprintf(stderr, "vnplayer: %s\n", message.c_str());
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            runHandler("RecordWrite", [&] { throw platform::FileAccessError(message); });
        },
        Qt::QueuedConnection);
}

void MainWindow::StopOnScriptError(const platform::GameError& error)
{
    host().messageBox(QString::fromUtf8(error.what()), errorCaption,
                      platform::MessageIcon::Exclamation);
    CloseScenario();
    host().endProgram();
}
