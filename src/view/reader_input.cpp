#include "view/reader_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <utility>

#include "shell/main_window.h"
#include "view/focus_mark.h"

namespace view {

namespace {

using platform::ui::reachable;
using platform::ui::usable;

using platform::ui::ImageButton;

// The seam into the game: a button is pressed as the mouse presses it.
void press(ImageButton* button)
{
    emit button->clicked();
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool isReadOnKey(int key)
{
    return isEnter(key) || key == Qt::Key_PageDown || key == Qt::Key_Down;
}

// One notch of a wheel turns 120 units.
constexpr int wheelStep = 120;

} // namespace

ReaderInput::ReaderInput(MainWindow& window) : window(window)
{
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    clock = [elapsed] { return elapsed->elapsed(); };
    qApp->installEventFilter(this);
    QWidget* client = window.ui.Picture1->parentWidget();
    focusMark = new FocusMark(client);
    answerMark = new FocusMark(client);
}

ReaderInput::~ReaderInput()
{
    qApp->removeEventFilter(this);
    delete focusMark.data();
    delete answerMark.data();
}

int ReaderInput::highlightedAnswer() const
{
    if (!answerMark || answerMark->isHidden())
        return -1;
    return answerMark->target() == window.ui.lblSel[1] ? 1 : 0;
}

QWidget* ReaderInput::focusedButton() const
{
    return focusMark && focusMark->isVisible() ? focusMark->target() : nullptr;
}

bool ReaderInput::ourWindow(QObject* receiver) const
{
    if (!receiver->isWidgetType() || QApplication::activePopupWidget())
        return false;
    const auto* widget = static_cast<QWidget*>(receiver);
    return widget->window() == &window && !qobject_cast<const QMenuBar*>(widget);
}

bool ReaderInput::eventFilter(QObject* watched, QEvent* event)
{
    if (firstLook && firstLook(watched, event))
        return true;
    if (watched == &window && event->type() == QEvent::WindowActivate)
        windowActivated();
    if (watched == &window && event->type() == QEvent::WindowDeactivate)
        background = true;
    if (paused)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (ourWindow(watched) && keyPressed(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::Wheel:
        // A wheel turned over the window while another is in front does nothing.
        if (ourWindow(watched) && !background &&
            wheelTurned(*static_cast<QWheelEvent*>(event)))
            return true;
        break;
    case QEvent::MouseButtonPress:
        if (storyTarget(watched)) {
            const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            pressedOn = left && !activatingClick() && !movieClicked(watched) ? watched : nullptr;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (storyTarget(watched))
            mouseReleased(watched, *static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Hide:
    case QEvent::EnabledChange:
        // A marked button or a choice that goes away takes its mark with it.
        if (watched == window.ui.imgSel[0] || (focusMark && watched == focusMark->target()))
            targetGone(watched);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ReaderInput::windowActivated()
{
    background = false;
    if (std::exchange(activatedOnce, true))
        activatedAt = clock();
}

// A click on a window in the background brings it to the front: it arrives while the
// window is inactive, or (when the window manager activates the window first and then
// passes the click on) right after it became active.
bool ReaderInput::activatingClick() const
{
    return background || (activatedAt && clock() - *activatedAt < activationClickTime);
}

// The stage shows a movie while one plays; a click on it does nothing, as ever.
bool ReaderInput::movieClicked(QObject* target) const
{
    return target == window.ui.Picture1->client() &&
           window.MMControl1.Mode() == platform::MultimediaControl::modePlaying;
}

// A key held down repeats: the repeats press nothing, read nothing on and leave a choice's
// highlight alone; they only move the focus mark over the buttons of a menu.
bool ReaderInput::keyPressed(const QKeyEvent& key)
{
    const int code = key.key();
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (code == Qt::Key_Escape)
        return escape && escape();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (code == Qt::Key_PageUp && lookBack) {
        lookBack();
        return true;
    }
    const bool repeated = key.isAutoRepeat();
    if (choiceShown())
        return repeated || chooseKey(code);
    if (isReadOnKey(code) && readOnShown())
        return repeated || readOn();
    if (repeated && isEnter(code))
        return true;
    return focusKey(code, modifiers);
}

// Each notch (120 units, or smaller steps adding up to it) reads on one page, and no page
// follows another read on by the wheel sooner than wheelInterval: a wheel spun freely or a
// touchpad's momentum reads on a few pages a second, not all it turns.
bool ReaderInput::wheelTurned(const QWheelEvent& wheel)
{
    const int turn = wheel.angleDelta().y();
    // A turn the other way starts counting afresh.
    if ((turn < 0) != (wheelSteps < 0))
        wheelSteps = 0;
    wheelSteps += turn;
    // Towards the player is a negative turn.
    if (wheelSteps <= -wheelStep) {
        wheelSteps = 0;
        const qint64 now = clock();
        const bool rested = !lastWheelReadOn || now - *lastWheelReadOn >= wheelInterval;
        if (rested && readOn())
            lastWheelReadOn = now;
    }
    if (wheelSteps >= wheelStep) {
        wheelSteps = 0;
        if (lookBack)
            lookBack();
    }
    return true;
}

// A click (a press and a release with the left button on the same widget) on the stage or
// the message label reads on in the story (wherever the read-on button is shown and
// enabled), when nothing there answers the click itself: the stage answers clicks only in
// the CG gallery.
bool ReaderInput::storyTarget(QObject* target) const
{
    return target == window.ui.Picture1->client() || target == window.ui.Label1;
}

void ReaderInput::mouseReleased(QObject* target, const QMouseEvent& mouse)
{
    const bool clicked = mouse.button() == Qt::LeftButton && target == pressedOn;
    pressedOn = nullptr;
    if (!clicked || !clickReadsOn)
        return;
    const auto* widget = static_cast<const QWidget*>(target);
    if (!widget->rect().contains(mouse.position().toPoint()))
        return;
    if (!window.state.cgGalleryMode)
        readOn();
}

bool ReaderInput::readOnShown() const
{
    return reachable(window.ui.imgAhead);
}

bool ReaderInput::choiceShown() const
{
    return reachable(window.ui.imgSel[0]) && reachable(window.ui.imgSel[1]);
}

bool ReaderInput::readOn()
{
    if (!readOnShown())
        return false;
    press(window.ui.imgAhead);
    return true;
}

bool ReaderInput::chooseKey(int key)
{
    WidgetSet& ui = window.ui;
    switch (key) {
    case Qt::Key_1: press(ui.imgSel[0]); return true;
    case Qt::Key_2: press(ui.imgSel[1]); return true;
    case Qt::Key_Up: markAnswer(0); return true;
    case Qt::Key_Down: markAnswer(highlightedAnswer() < 0 ? 0 : 1); return true;
    default: break;
    }
    if (!isEnter(key))
        return false;
    const int answer = highlightedAnswer();
    if (answer >= 0)
        press(ui.imgSel[answer]);
    return true;
}

void ReaderInput::markAnswer(int answer)
{
    mark(answerMark, window.ui.lblSel[answer]);
}

void ReaderInput::mark(FocusMark* mark, QWidget* target)
{
    mark->mark(target);
    emit focusMoved(target);
}

// The buttons the focus can be on, in reading order: top to bottom, then left to right.
std::vector<ImageButton*> ReaderInput::focusableButtons() const
{
    const WidgetSet& ui = window.ui;
    std::vector<ImageButton*> buttons;
    for (ImageButton* button :
         {ui.NewGameImage, ui.LoadGameImage, ui.CGImage, ui.SceneImage, ui.MusicImage,
          ui.AnimeImage, ui.EndImage, ui.CGBack, ui.SystemBack, ui.CGGo, ui.MusicBack,
          ui.MusicPlay, ui.MusicGo, ui.MusicStop}) {
        if (reachable(button))
            buttons.push_back(button);
    }
    QWidget* client = window.ui.Picture1->parentWidget();
    auto place = [client](const QWidget* w) { return w->mapTo(client, QPoint(0, 0)); };
    std::stable_sort(buttons.begin(), buttons.end(), [&](const QWidget* a, const QWidget* b) {
        const QPoint pa = place(a);
        const QPoint pb = place(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return buttons;
}

bool ReaderInput::focusKey(int key, Qt::KeyboardModifiers modifiers)
{
    int step = 0;
    switch (key) {
    case Qt::Key_Tab: step = 1; break;
    case Qt::Key_Backtab: step = -1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up:
    case Qt::Key_Left: step = -1; break;
    default: break;
    }
    if (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))
        step = -1;
    if (step != 0) {
        moveFocus(step);
        return true;
    }
    if (!isEnter(key))
        return false;
    if (QWidget* focused = focusedButton(); focused && reachable(focused))
        press(static_cast<ImageButton*>(focused));
    return true;
}

// The first key shows the mark on the first button (or keeps it where it was); each one
// after moves it, round the ends.
void ReaderInput::moveFocus(int step)
{
    const std::vector<ImageButton*> buttons = focusableButtons();
    if (buttons.empty())
        return;
    const auto at = std::find(buttons.begin(), buttons.end(), focusedButton());
    std::size_t next = 0;
    if (at != buttons.end()) {
        const auto count = static_cast<long>(buttons.size());
        next = static_cast<std::size_t>(((at - buttons.begin()) + step + count) % count);
    } else if (focusShown && step < 0) {
        next = buttons.size() - 1;
    }
    focusShown = true;
    mark(focusMark, buttons[next]);
}

// A marked button hidden or disabled by a screen change: once the keyboard is in use the
// mark moves to the first button of the new screen, after the change is complete.
void ReaderInput::targetGone(QObject* target)
{
    if (usable(static_cast<QWidget*>(target)))
        return;
    if (target == window.ui.imgSel[0])
        answerMark->clear();
    if (target != focusMark->target())
        return;
    focusMark->clear();
    QTimer::singleShot(0, this, [this] {
        if (!focusShown || focusedButton())
            return;
        const std::vector<ImageButton*> buttons = focusableButtons();
        if (!buttons.empty())
            mark(focusMark, buttons.front());
    });
}

} // namespace view
