#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class MainWindow;
class QObject;
class QWidget;

namespace a11y {

// The game's picture buttons and answer labels as a screen reader sees them: push buttons
// with a press action, named by what they show on the screen that is on now. A widget that
// is hidden, or lies wholly under shown widgets (the choice labels under the message, the
// buttons under the message history), is exposed as invisible, and a press reaches only what a
// click could reach. Everything else keeps what Qt gives it.
//
// The interfaces ask the window they were told of (setWindow) each time a name or state is
// wanted, so a name follows the screen without being kept up to date.
void installAccessibleWidgets();

// The window whose widgets are described, and the widget reported to screen readers as the
// focused one (where a page, a choice or the keyboard's mark was last told); both may be
// cleared. Qt's own keyboard focus is left alone.
void describeWindow(const MainWindow* window);
void setReportedFocus(QWidget* widget);
// What a picture button, an answer or an item of the ロード menu is described as beyond its
// name (a load slot's save, say), asked each time; none by default.
void setDescriber(std::function<QString(const QObject*)> describe);
QWidget* reportedFocus();

// The widget, of no size and drawing nothing, that screen readers are shown as a
// notification whose text is its "announcement" property: what the player says outside
// the story (where a screenshot went). Cleared with nullptr.
void setAnnouncer(QWidget* widget);

// What a picture button or an answer is called on the screen on now; empty for any other
// widget.
QString accessibleName(const MainWindow& window, const QWidget* widget);
// Whether no part of the widget can be clicked: shown widgets above it, or above one of its
// parents, cover it whole.
bool covered(const QWidget* widget);

} // namespace a11y
