#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class QAction;
class QObject;
class QWidget;

namespace platform::ui {
class Timer;
}

// What the game can change of a window's controls, menu items and timers, taken once and
// put back later: where each control lies, whether it is shown and enabled, a label's caption, a
// text box's text, the picture of a picture box or of an image button, whether a menu item is
// enabled, checked and shown, whether a timer runs. Pictures are shared, not copied. A picture
// box gets its picture back and is cleared, so what was drawn on it goes, and it draws its
// image again when that is next needed; the snapshot holds none of the boxes' images, which
// for the stage and the transitions' boxes would be megabytes held for the whole run.
class WidgetSnapshot {
public:
    // Takes everything under `root` (its widgets, actions and timers).
    void take(QObject& root);
    void restore() const;

private:
    struct WidgetState {
        QPointer<QWidget> widget;
        QRect geometry;
        bool hidden = false;
        bool enabled = true;
        QString text;
        QImage picture;
    };
    struct ActionState {
        QPointer<QAction> action;
        bool enabled = true;
        bool checked = false;
        bool visible = true;
    };
    struct TimerState {
        QPointer<platform::ui::Timer> timer;
        bool enabled = false;
    };

    std::vector<WidgetState> widgets;
    std::vector<ActionState> actions;
    std::vector<TimerState> timers;
};
