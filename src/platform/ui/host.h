#pragma once

#include <QString>

#include "platform/errors.h"

class QWidget;

namespace platform {

enum class MessageIcon { Information, Exclamation, Critical };

// How the program ends: a normal end, or one after an error was reported.
enum class ExitStatus { Normal = 0, Failure = 1 };

// What the game asks of the desktop beyond its own window: a message box, the system beep
// and the end of the program. Tests put a recording host in its place.
class Host {
public:
    virtual ~Host() = default;

    // Shows a modal box with an OK button and returns when it is closed.
    virtual void messageBox(const QString& text, const QString& caption, MessageIcon icon) = 0;
    virtual void beep() = 0;

    // Ends the program at once: no further handler runs. Never returns; it unwinds the
    // handler stack with ProgramEnded, which only the handler guard catches.
    [[noreturn]] void endProgram(ExitStatus status = ExitStatus::Normal)
    {
        ended = true;
        exitStatus_ = status;
        onEndProgram(status);
        throw ProgramEnded{};
    }
    bool programEnded() const { return ended; }
    // A host that plays one game after another in one process (the fuzzer) begins the
    // next: the program counts as running again.
    void beginAgain()
    {
        ended = false;
        exitStatus_ = ExitStatus::Normal;
    }
    // The status the program ends with: 1 after an error, else 0.
    int exitStatus() const { return static_cast<int>(exitStatus_); }

protected:
    // What the desktop does when the program ends, before the handlers unwind.
    virtual void onEndProgram(ExitStatus) {}

private:
    bool ended = false;
    ExitStatus exitStatus_ = ExitStatus::Normal;
};

// The real desktop: Qt message boxes, the platform beep, and leaving the event loop.
class DesktopHost : public Host {
public:
    void setDialogParent(QWidget* parent) { dialogParent = parent; }

    void messageBox(const QString& text, const QString& caption, MessageIcon icon) override;
    void beep() override;

protected:
    void onEndProgram(ExitStatus status) override;

private:
    QWidget* dialogParent = nullptr;
};

} // namespace platform
