/*
 * Holds the latest movie picture and paints it over the whole parent window, black until a picture
 * is set. It stays hidden until the first showFrame, which raises and shows it, and each showFrame
 * sizes it to the window again.
 */
#include "platform/media/movie_screen.h"

#include <QPainter>

namespace platform {

MovieScreen::MovieScreen(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent fills every pixel itself, in black or with the picture, so no background has to
    // be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    hide();
}

void MovieScreen::showFrame(const QImage& frame)
{
    current = frame;
    if (geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    if (isHidden()) {
        raise();
        show();
    }
    update();
}

void MovieScreen::paintFrame(QPainter& painter, const QRect& area, const QImage& frame)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, frame);
}

void MovieScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (current.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        paintFrame(painter, rect(), current);
}

} // namespace platform
