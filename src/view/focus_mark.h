#pragma once

#include <QPointer>
#include <QWidget>

namespace view {

// A frame drawn over a widget to show where the keyboard is: on the picture button that
// Enter presses, or on the answer of a choice that Enter takes. It lies over its target,
// takes no mouse input, and exists on screen only once the keyboard has been used, so the
// window the game draws is untouched until then.
class FocusMark : public QWidget {
    Q_OBJECT
public:
    // Owned by `parent` (a widget of the window) and whichever widget it frames next.
    explicit FocusMark(QWidget* parent);

    // Frames `target` (a widget of the window), above its siblings.
    void mark(QWidget* target);
    void clear();
    QWidget* target() const { return marked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> marked;
};

} // namespace view
