/*
 * Carries out the desktop host's requests with Qt: a modal box with only OK parented to the dialog
 * parent, the system beep, and the end of the event loop.
 */
#include "platform/ui/host.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void DesktopHost::messageBox(const QString& text, const QString& caption, MessageIcon icon)
{
    QMessageBox box(dialogParent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.exec();
}

void DesktopHost::beep()
{
    QApplication::beep();
}

void DesktopHost::onEndProgram(ExitStatus status)
{
    // The status value, 0 or 1, becomes the event loop's return code.
    QCoreApplication::exit(static_cast<int>(status));
}

} // namespace platform
