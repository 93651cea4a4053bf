#include "view/scaled_display.h"

#include <QEvent>
#include <QGuiApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace view {

namespace {

// Whether the desktop leaves a full-screen window's size to the window: Wayland's
// compositors do; asked to resize one, an X11 window manager takes it out of full screen.
bool keepsClientSize()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

bool isWhole(double scale)
{
    return std::abs(scale - std::round(scale)) < 1e-9;
}

// The view that shows the scaled client: no frame, no scroll bars, black around the client
// in full screen, and no keyboard focus of its own (keys go to the window, as at 1×).
QGraphicsView* makeView(QGraphicsScene& scene)
{
    auto* view = new QGraphicsView(&scene);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setBackgroundBrush(Qt::black);
    view->setAlignment(Qt::AlignCenter);
    view->setFocusPolicy(Qt::NoFocus);
    view->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view->setOptimizationFlag(QGraphicsView::DontSavePainterState);
    return view;
}

} // namespace

ScaledDisplay::ScaledDisplay(QMainWindow& window, QWidget& client)
    : window(window), client(client)
{
    scene.setBackgroundBrush(Qt::black);
    window.installEventFilter(this);
}

// The client belongs to the window: it goes back there before the scene, which would
// delete it with its proxy, goes.
ScaledDisplay::~ScaledDisplay()
{
    window.removeEventFilter(this);
    if (!proxy)
        return;
    giveClientBack();
}

void ScaledDisplay::setZoom(int zoom)
{
    zoomFactor = std::clamp(zoom, 1, largestZoom);
    apply();
}

void ScaledDisplay::setFullScreen(bool on)
{
    full = on;
    apply();
}

void ScaledDisplay::setIntegerScale(bool on)
{
    wholeSteps = on;
    apply();
}

QWidget* ScaledDisplay::shownArea() const
{
    return view ? static_cast<QWidget*>(view.data()) : &client;
}

QRect ScaledDisplay::clientArea() const
{
    if (!view)
        return client.rect();
    const QRect drawn(view->mapFromScene(QPointF(0, 0)), (QSizeF(client.size()) * shownScale).toSize());
    return drawn.intersected(view->viewport()->rect());
}

QSize ScaledDisplay::windowSizeAt(int zoom) const
{
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const int menu = window.menuBar() ? window.menuBar()->sizeHint().height() : 0;
    return QSize(client.width() * zoom, client.height() * zoom + menu) + frame;
}

bool ScaledDisplay::fits(int zoom) const
{
    const QScreen* screen = window.screen();
    if (!screen)
        return zoom == 1;
    const QSize area = screen->availableGeometry().size();
    const QSize needed = windowSizeAt(zoom);
    return needed.width() <= area.width() && needed.height() <= area.height();
}

int ScaledDisplay::largestFittingZoom() const
{
    for (int zoom = largestZoom; zoom > 1; --zoom) {
        if (fits(zoom))
            return zoom;
    }
    return 1;
}

void ScaledDisplay::apply()
{
    if (!full && zoomFactor == 1)
        showDirectly();
    else
        showScaled();
    emit changed();
}

// The client as the game made it: the window's central widget, the window fixed to it.
void ScaledDisplay::showDirectly()
{
    if (full || window.isFullScreen())
        askWindowState(false);
    if (proxy) {
        giveClientBack();
        client.show();
    }
    shownScale = 1;
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.setFixedSize(window.sizeHint());
}

// The client back as the window's central widget; the view, whose place it takes, is
// deleted with the scene's proxy, and is watched no more while it goes.
void ScaledDisplay::giveClientBack()
{
    view->removeEventFilter(this);
    view->viewport()->removeEventFilter(this);
    proxy->setWidget(nullptr);
    delete proxy;
    proxy = nullptr;
    window.setCentralWidget(&client); // the view goes with it
}

void ScaledDisplay::showScaled()
{
    if (!proxy) {
        // Shown at 1× the client stood under the menu bar; in the scene it stands at the
        // origin. The view is shown at once, so that the window's size counts it.
        window.takeCentralWidget();
        client.setParent(nullptr);
        client.move(0, 0);
        proxy = scene.addWidget(&client);
        scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(client.size())));
        view = makeView(scene);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        window.setCentralWidget(view);
        view->show();
    }
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (full) {
        view->setMinimumSize(0, 0);
        view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (!window.isFullScreen()) {
            // Without a window manager nothing else makes the window cover the screen. The
            // geometry goes first: set on a full-screen window, it would take the state away.
            if (const QScreen* screen = window.screen())
                window.setGeometry(screen->geometry());
            askWindowState(true);
        } else if (keepsClientSize()) {
            // Made full screen by the desktop while the window was fixed at its zoom: an X11
            // window manager fits the window to the screen once its size is free, a Wayland
            // compositor leaves the size to the window.
            if (const QScreen* screen = window.screen(); screen && window.size() != screen->size())
                window.windowHandle()->resize(screen->size());
        }
        fitView();
        return;
    }
    if (window.isFullScreen())
        askWindowState(false);
    shownScale = zoomFactor;
    view->setTransform(QTransform::fromScale(shownScale, shownScale));
    view->setRenderHint(QPainter::SmoothPixmapTransform, false);
    view->setFixedSize(client.size() * zoomFactor);
    window.setFixedSize(window.sizeHint());
}

void ScaledDisplay::askWindowState(bool fullScreen)
{
    lastAsked.start();
    if (fullScreen)
        window.showFullScreen();
    else
        window.showNormal();
}

// Full screen: the largest scale at which the whole client fits the view, or the largest
// whole one; never below the whole factor 1 unless the screen is smaller than the client.
void ScaledDisplay::fitView()
{
    if (!view)
        return;
    const QSize area = view->size();
    double scale = std::min(double(area.width()) / client.width(),
                            double(area.height()) / client.height());
    if (wholeSteps && scale >= 1)
        scale = std::floor(scale);
    if (scale <= 0)
        return;
    shownScale = scale;
    view->setTransform(QTransform::fromScale(scale, scale));
    view->setRenderHint(QPainter::SmoothPixmapTransform, !isWhole(scale));
    view->centerOn(QPointF(client.width() / 2.0, client.height() / 2.0));
}

bool ScaledDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // The desktop may make the window full screen, or take it out, by its own command: the
    // game is then shown as the player's own full screen shows it.
    // A state the desktop reports shortly after the player asked for one may be the echo
    // of an earlier request (F11 pressed twice quickly): only a later one is the desktop's.
    if (watched == &window && event->type() == QEvent::WindowStateChange && event->spontaneous()
        && window.isFullScreen() != full && !(lastAsked.isValid() && lastAsked.elapsed() < echoTime)) {
        setFullScreen(window.isFullScreen());
    }
    if (watched == view && event->type() == QEvent::Resize && full) {
        fitView();
        emit changed();
    }
    if (view && watched == view->viewport() && event->type() == QEvent::MouseMove)
        followCursor(static_cast<QMouseEvent*>(event)->position());
    return QObject::eventFilter(watched, event);
}

// The pointer takes the cursor picture of the client's widget under it, as it would at 1×:
// the view shows the cursor of the item under the pointer, so the proxy is given it.
void ScaledDisplay::followCursor(QPointF viewportPoint)
{
    const QPoint at = view->mapToScene(viewportPoint.toPoint()).toPoint();
    for (QWidget* widget = client.childAt(at); widget; widget = widget->parentWidget()) {
        if (widget->testAttribute(Qt::WA_SetCursor)) {
            proxy->setCursor(widget->cursor());
            return;
        }
        if (widget == &client)
            break;
    }
    proxy->unsetCursor();
}

} // namespace view
