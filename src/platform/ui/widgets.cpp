#include "platform/ui/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace platform::ui {

QFont gameFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic")});
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    return font;
}

namespace {

// What a sibling takes from the clicks, in its parent's coordinates; Qt's own hit test skips
// the same widgets and honours the same masks.
QRegion takesClicks(const QWidget* sibling)
{
    if (sibling->isWindow() || sibling->isHidden() ||
        sibling->testAttribute(Qt::WA_TransparentForMouseEvents))
        return {};
    const QRegion mask = sibling->mask();
    return (mask.isEmpty() ? QRegion(sibling->rect()) : mask).translated(sibling->pos());
}

} // namespace

// Parent by parent up to the window: the area is cut to the parent's rectangle, and the
// siblings after the widget in its parent's list (which Qt keeps back to front) take theirs.
QRegion clickableArea(const QWidget* widget)
{
    QRegion area = widget->mask().isEmpty() ? QRegion(widget->rect()) : widget->mask();
    QPoint offset; // of `at` from the widget
    for (const QWidget* at = widget; !at->isWindow() && at->parentWidget();
         at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        offset += at->pos();
        area = area.translated(at->pos()) & parent->rect();
        const QObjectList& siblings = parent->children();
        const qsizetype first = siblings.indexOf(const_cast<QWidget*>(at)) + 1;
        for (qsizetype i = first; i < siblings.size(); ++i) {
            if (const auto* above = qobject_cast<const QWidget*>(siblings[i]))
                area -= takesClicks(above);
        }
    }
    return area.translated(-offset);
}

bool reachable(const QWidget* widget)
{
    return usable(widget) && !clickableArea(widget).isEmpty();
}

namespace {

// A click is a press and a release over the same widget with the left button.
bool isLeftRelease(const QWidget* widget, const QMouseEvent* event, bool pressed)
{
    return pressed && event->button() == Qt::LeftButton &&
           widget->rect().contains(event->position().toPoint());
}

} // namespace

// ---- PictureBox ----------------------------------------------------------------------------

// The client area of a picture box: paints the persistent image and reports the mouse in
// client pixels.
class PictureBox::Surface : public QWidget {
public:
    explicit Surface(PictureBox* box) : QWidget(box), owner(box)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), owner->backColor);
        painter.drawImage(QPoint(0, 0), owner->canvas());
    }
    void mousePressEvent(QMouseEvent* event) override { pressed = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool click = isLeftRelease(this, event, pressed);
        pressed = false;
        if (click)
            emit owner->clicked();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        emit owner->mouseMoved(event->buttons(), event->modifiers(), event->position());
    }

private:
    PictureBox* owner;
    bool pressed = false;
};

PictureBox::PictureBox(QWidget* parent, const QRect& outer, Border border, bool autoSize)
    : QWidget(parent), border(border), autoSize(autoSize),
      backColor(palette().color(QPalette::Button)), surface(new Surface(this))
{
    setGeometry(outer);
    placeClient();
}

void PictureBox::setPicture(const QImage& picture)
{
    loaded = picture.convertToFormat(QImage::Format_RGB32);
    if (autoSize) {
        // Fit the client now: a hidden widget gets its resize event only when shown.
        resize(loaded.width() + 2 * borderWidth(), loaded.height() + 2 * borderWidth());
        placeClient();
    }
    discardDrawing();
}

void PictureBox::restore(const QImage& picture)
{
    loaded = picture;
    if (autoSize && !loaded.isNull())
        resize(loaded.width() + 2 * borderWidth(), loaded.height() + 2 * borderWidth());
    placeClient();
    discardDrawing();
}

// An image of `size` that nothing else shares, to draw over: the one the box has, the one it
// had before (a change of size, a restart), or a new one. A stage-sized image is over a
// megabyte, and fresh memory of that size is mapped page by page as it is first drawn into.
void PictureBox::ownImage(QSize size)
{
    auto fits = [size](const QImage& image) {
        return image.size() == size && image.format() == QImage::Format_RGB32 && image.isDetached();
    };
    if (fits(persistent))
        return;
    if (fits(spare)) {
        std::swap(persistent, spare);
        return;
    }
    keepAsSpare();
    persistent = QImage(size, QImage::Format_RGB32);
}

// The image the box is about to give up becomes its spare, unless the spare is larger: a
// small image costs little to make again, a stage-sized one a megabyte of fresh pages.
void PictureBox::keepAsSpare()
{
    if (persistent.isDetached() && persistent.sizeInBytes() >= spare.sizeInBytes())
        spare = std::move(persistent);
}

void PictureBox::clearPicture()
{
    loaded = QImage();
    discardDrawing();
}

// Discarding only marks the canvas: it is drawn again (the back colour, then the picture at
// the top-left corner) when something next draws on it, reads it or paints it. So a box that
// stays hidden holds no image, as the transitions' two source boxes do until the story's
// first transition, and a picture set twice before a paint is drawn once.
void PictureBox::discardDrawing()
{
    discarded = true;
    refresh();
}

void PictureBox::drawIfDiscarded()
{
    if (!discarded)
        return;
    ownImage(surface->size());
    persistent.fill(backColor);
    if (!loaded.isNull()) {
        QPainter painter(&persistent);
        painter.drawImage(QPoint(0, 0), loaded);
    }
    discarded = false;
}

void PictureBox::refresh()
{
    surface->update();
}

void PictureBox::setBackColor(const QColor& color)
{
    backColor = color;
    discardDrawing();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (border != Border::Sunken)
        return;
    // The classic two-pixel sunken edge: shadow and dark shadow on the top and left,
    // highlight and light on the bottom and right.
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, w - 2, 0);
    painter.drawLine(0, 0, 0, h - 2);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.setPen(QColor(0, 0, 0));
    painter.drawLine(1, 1, w - 3, 1);
    painter.drawLine(1, 1, 1, h - 3);
    painter.setPen(QColor(212, 208, 200));
    painter.drawLine(1, h - 2, w - 2, h - 2);
    painter.drawLine(w - 2, 1, w - 2, h - 2);
}

void PictureBox::resizeEvent(QResizeEvent*)
{
    fitImageToClient();
}

void PictureBox::placeClient()
{
    const int b = borderWidth();
    surface->setGeometry(b, b, std::max(0, width() - 2 * b), std::max(0, height() - 2 * b));
}

void PictureBox::fitImageToClient()
{
    placeClient();
    if (persistent.size() != surface->size())
        discardDrawing();
}

// ---- ImageButton ---------------------------------------------------------------------------

ImageButton::ImageButton(QWidget* parent, const QRect& geometry) : QWidget(parent)
{
    setGeometry(geometry);
    setMouseTracking(true);
}

void ImageButton::setPicture(const QImage& picture)
{
    shown = picture;
    update();
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), shown);
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = isLeftRelease(this, event, pressed);
    pressed = false;
    if (click)
        emit clicked();
}

void ImageButton::mouseMoveEvent(QMouseEvent*)
{
    emit mouseMoved();
}

// ---- Label ---------------------------------------------------------------------------------

Label::Label(QWidget* parent, const QRect& geometry, const QString& caption)
    : QLabel(caption, parent)
{
    setGeometry(geometry);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setMouseTracking(true);
}

void Label::setColors(const QColor& back, const QColor& fore)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, back);
    colors.setColor(QPalette::WindowText, fore);
    colors.setColor(QPalette::Disabled, QPalette::WindowText, fore);
    setPalette(colors);
    setAutoFillBackground(true);
}

void Label::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = isLeftRelease(this, event, pressed);
    pressed = false;
    if (click)
        emit clicked();
}

void Label::mouseMoveEvent(QMouseEvent*)
{
    emit mouseMoved();
}

// ---- TextBox -------------------------------------------------------------------------------

TextBox::TextBox(QWidget* parent, const QRect& geometry) : QPlainTextEdit(parent)
{
    setGeometry(geometry);
}

void TextBox::setText(const QString& text)
{
    content = text;
    if (isVisible())
        setPlainText(content);
}

void TextBox::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    if (toPlainText() != content)
        setPlainText(content);
}

// ---- Shape ---------------------------------------------------------------------------------

Shape::Shape(QWidget* parent, const QRect& geometry, const QColor& color)
    : QWidget(parent), color(color)
{
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

// ---- Timer ---------------------------------------------------------------------------------

Timer::Timer(QObject* parent, int intervalMs, bool enabled, bool manualClock)
    : QObject(parent), on(false), manual(manualClock)
{
    timer.setInterval(intervalMs);
    connect(&timer, &QTimer::timeout, this, &Timer::tick);
    setEnabled(enabled);
}

void Timer::setEnabled(bool enabled)
{
    on = enabled;
    if (on && !manual)
        timer.start();
    else
        timer.stop();
}

} // namespace platform::ui
