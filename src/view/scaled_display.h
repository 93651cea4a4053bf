#pragma once

#include <QGraphicsScene>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QGraphicsProxyWidget;
class QGraphicsView;
class QMainWindow;
class QWidget;

namespace view {

// Shows the window's client area (the stage, the message area and every widget in them)
// at a whole zoom of 1 to 4, or full screen under the menu bar at the largest scale that
// fits, centred on black: fractional and filtered smoothly, or the largest whole factor
// without blending. The menu bar keeps its own size.
//
// At 1× in a window the client is the window's central widget, exactly as the game made
// it. Any other way it is shown through a graphics view that scales it: its widgets keep
// their own coordinates, so input lands on the widget and at the stage position it would
// at 1×; text is drawn at the scaled size, and pictures at a whole factor are scaled
// without blending (each pixel a block), so pixel-exact frames stay exact. The display
// must go before the window.
class ScaledDisplay : public QObject {
    Q_OBJECT
public:
    static constexpr int largestZoom = 4;

    ScaledDisplay(QMainWindow& window, QWidget& client);
    ~ScaledDisplay() override;

    int zoom() const { return zoomFactor; }
    bool fullScreen() const { return full; }
    bool integerScale() const { return wholeSteps; }
    // The factor the client is drawn at now.
    double scale() const { return shownScale; }

    // A zoom outside 1 .. largestZoom is taken as the nearest that is.
    void setZoom(int zoom);
    void setFullScreen(bool on);
    void setIntegerScale(bool on);

    // Whether the window at `zoom` fits the available area of its screen.
    bool fits(int zoom) const;
    // The largest zoom that fits (1 when none does).
    int largestFittingZoom() const;

    // The widget the client is shown in: the client itself at 1×, else the view; and the
    // part of it the client is drawn on (in full screen, without the black around it).
    QWidget* shownArea() const;
    QRect clientArea() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void showDirectly();
    void showScaled();
    void giveClientBack();
    void fitView();
    void askWindowState(bool fullScreen);
    void followCursor(QPointF viewportPoint);
    QSize windowSizeAt(int zoom) const;

    QMainWindow& window;
    QWidget& client;
    QGraphicsScene scene;
    QPointer<QGraphicsView> view;
    QGraphicsProxyWidget* proxy = nullptr;
    int zoomFactor = 1;
    bool full = false;
    bool wholeSteps = false;
    double shownScale = 1;
    // When the player last asked the desktop for full screen or a normal window, and how
    // long its answers may take to come back.
    QElapsedTimer lastAsked;
    static constexpr int echoTime = 1000; // ms
};

} // namespace view
