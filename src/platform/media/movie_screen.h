#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace platform {

// The picture of a movie on its display window: a child widget that covers the whole
// window and shows the current frame stretched to the window's size (a 320 x 240 movie
// fills the 640 x 480 stage, as the old player drew it into the window it was given; the
// decoder already gives frames at that size, so this is normally a plain copy). It
// sits above the window's own contents and its other children, and lets every mouse event
// through to them. Hiding or deleting it shows the window's own picture again.
class MovieScreen : public QWidget {
public:
    explicit MovieScreen(QWidget* window);

    // Shows `frame` from now on, covering the window (shown and raised on the first frame).
    void showFrame(const QImage& frame);
    const QImage& frame() const { return current; }

    // Draws `frame` over the whole of `area`, smoothly scaled.
    static void paintFrame(QPainter& painter, const QRect& area, const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage current;
};

} // namespace platform
