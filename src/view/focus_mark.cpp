/*
 * Keeps a frame two pixels wider than its target on each side, laid over the target among its
 * siblings; clear forgets the target and hides the frame until the next mark.
 */
#include "view/focus_mark.h"

#include <QPainter>

namespace view {

FocusMark::FocusMark(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void FocusMark::mark(QWidget* target)
{
    marked = target;
    // The target's geometry is in its parent's coordinates, so the frame must share that parent
    // for the adjusted rectangle to land over the target.
    if (parentWidget() != target->parentWidget())
        setParent(target->parentWidget());
    setGeometry(target->geometry().adjusted(-2, -2, 2, 2));
    raise();
    show();
}

void FocusMark::clear()
{
    marked = nullptr;
    hide();
}

// Yellow inside black, so it shows on dark and light pictures alike.
void FocusMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor(255, 215, 0), 2));
    painter.drawRect(rect().adjusted(2, 2, -2, -2));
}

} // namespace view
