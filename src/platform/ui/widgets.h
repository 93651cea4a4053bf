#pragma once

// The widget kinds the main window is built from. They know nothing of the story: each is
// a picture box, an image button, a label, a text box, a rectangle or a timer with the few
// properties the game sets (visible, enabled, caption, picture, cursor) and the events it
// handles (click, pointer move, tick).

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

// The font of the game's texts at a size in points, by the metric stand-in of the Windows
// proportional Gothic face. The size is turned into pixels at 96 DPI so that the layout does
// not depend on the screen.
QFont gameFont(double points);

// Whether the widget takes a player's click where it is not covered: it is shown and
// enabled.
inline bool usable(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled();
}

// The part of the widget a click lands on, in its own coordinates: its rectangle within its
// parents, less what shown siblings stacked above it, or above one of its parents, cover
// (a sibling the mouse goes through covers nothing). It ends at the widget's window.
QRegion clickableArea(const QWidget* widget);

// Whether a player's click can reach the widget: it is usable and some part of it lies
// uncovered, so a click there lands on it (the choice labels under the message, or a button
// under the message history, cannot be clicked).
bool reachable(const QWidget* widget);

// A picture box with a persistent image. `picture` is the loaded picture; the canvas is what
// is shown and what raster copies draw into. Loading a picture, or discardDrawing(), throws
// away what was drawn on the canvas: it is drawn again from the picture (the back colour,
// then the picture at the top-left corner) when it is next needed. With autoSize the box
// takes the picture's size plus its border.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Border { None, Sunken };

    PictureBox(QWidget* parent, const QRect& outer, Border border, bool autoSize);

    void setPicture(const QImage& picture);
    void clearPicture();
    const QImage& picture() const { return loaded; }
    // Puts back a picture as picture() gave it (shared, not converted again) and discards the
    // drawing.
    void restore(const QImage& picture);

    // The canvas to draw into or read, then refresh() to show what was drawn. After a
    // discard, this is where it is made and drawn from the picture.
    QImage& canvas()
    {
        drawIfDiscarded();
        return persistent;
    }
    // Throws away what was drawn, so that the canvas shows the picture again; nothing is
    // drawn until the canvas is next needed.
    void discardDrawing();
    void refresh();

    // The client area: contained widgets are its children and its pixels start at (0, 0)
    // inside the border. It is also the window that a movie is drawn into.
    QWidget* client() const { return surface; }
    int borderWidth() const { return border == Border::Sunken ? 2 : 0; }

    void setBackColor(const QColor& color);

signals:
    void clicked();
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Surface;
    // The client inside the border; fitting also discards the drawing at a new size.
    void placeClient();
    void fitImageToClient();
    void ownImage(QSize size);
    void keepAsSpare();
    void drawIfDiscarded();

    Border border;
    bool autoSize;
    QColor backColor;
    QImage loaded;
    // The canvas: made and drawn when it is first needed after a discard.
    QImage persistent;
    // An image the box drew into before, at the size it had before a change of size, kept to
    // draw into again.
    QImage spare;
    bool discarded = true;
    QWidget* surface;
};

// An image control: shows its picture at its top-left corner and reports clicks and pointer
// moves. When disabled it still shows its picture but takes no mouse input.
class ImageButton : public QWidget {
    Q_OBJECT
public:
    ImageButton(QWidget* parent, const QRect& geometry);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return shown; }

signals:
    void clicked();
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage shown;
    bool pressed = false;
};

// A text label with a caption, colours and a font; wraps long lines and clips what does not
// fit. Reports clicks and pointer moves like the image buttons.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QRect& geometry, const QString& caption);

    void setCaption(const QString& caption) { setText(caption); }
    QString caption() const { return text(); }
    void setColors(const QColor& back, const QColor& fore);

signals:
    void clicked();
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
};

// A multi-line text box holding plain text. The text is kept exactly as set (line breaks
// included) and laid out only while the box is shown, so a hidden box that is rewritten for
// every line of a page costs nothing.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    TextBox(QWidget* parent, const QRect& geometry);

    void setText(const QString& text);
    const QString& text() const { return content; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString content;
};

// A rectangle outline one pixel wide; it takes no mouse input.
class Shape : public QWidget {
    Q_OBJECT
public:
    Shape(QWidget* parent, const QRect& geometry, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color;
};

// A timer with an enabled switch and an interval. With a manual clock (tests) it never ticks
// by itself: the test calls the tick handler, and `enabled()` still tells the game whether the
// timer would be running.
class Timer : public QObject {
    Q_OBJECT
public:
    Timer(QObject* parent, int intervalMs, bool enabled, bool manualClock);

    bool enabled() const { return on; }
    void setEnabled(bool enabled);
    int interval() const { return timer.interval(); }

signals:
    void tick();

private:
    QTimer timer;
    bool on;
    bool manual;
};

} // namespace platform::ui
