#pragma once

#include <QPointer>
#include <QString>

class MainWindow;
class QWidget;

namespace a11y {

// The game's picture buttons and answer labels as a screen reader sees them: push buttons
// with a press action, named by what they show on the screen that is on now. A widget that
// is hidden, or lies under a shown sibling that covers it whole (the choice labels under the
// message), is exposed as invisible. Everything else keeps what Qt gives it.
//
// The interfaces ask the window they were told of (setWindow) each time a name or state is
// wanted, so a name follows the screen without being kept up to date.
void installAccessibleWidgets();

// The window whose widgets are described, and the widget the keyboard is on (the one
// reported focused); both may be cleared.
void describeWindow(const MainWindow* window);
void setKeyboardFocus(QWidget* widget);
QWidget* keyboardFocus();

// What a picture button or an answer is called on the screen on now; empty for any other
// widget.
QString accessibleName(const MainWindow& window, const QWidget* widget);
// Whether the widget lies under a shown sibling that covers it whole.
bool covered(const QWidget* widget);

} // namespace a11y
