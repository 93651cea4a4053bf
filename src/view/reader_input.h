#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class MainWindow;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace platform::ui {
class ImageButton;
}

namespace view {

class FocusMark;

// The keyboard, the wheel and click-anywhere reading, turned into the clicks the game
// already answers: every action presses a button of the game's own (its clicked signal,
// so the very handler the mouse would reach runs), and only when a click could reach that
// button (shown, enabled and not covered), so a key can do nothing a click could not.
//
//   read on        Enter, Space, Page Down, Down, the wheel turned towards the player, and
//                  (unless turned off) a click on the stage or the message area in the story
//   a choice       1 and 2 take the first and second answer; Up and Down move a highlight
//                  between them and Enter takes it
//   picture        Tab and the arrows move a focus mark over the buttons a click can reach
//   buttons        of the title menu, the load screen and the extras; Enter and Space press
//                  the marked one. The mark appears only after the first Tab or arrow.
//   look back      Page Up and the wheel turned away from the player: whatever was set by
//                  setLookBack (the message history)
//
// Keys, the wheel and game controllers act only while the game's window is active (not in a
// menu, not under a box), and one press is one action: a key's auto-repeat presses nothing,
// and the wheel reads on at most one page a notch and a few a second. A click that only
// brings the window to the front, and a click on a movie playing on the stage, read nothing
// on.
class ReaderInput : public QObject {
    Q_OBJECT
public:
    explicit ReaderInput(MainWindow& window);
    ~ReaderInput() override;

    bool clickToReadOn() const { return clickReadsOn; }
    void setClickToReadOn(bool on) { clickReadsOn = on; }

    // What Esc does when the window is full screen (leave it); nothing otherwise.
    void setEscape(std::function<bool()> action) { escape = std::move(action); }
    // What Page Up and the wheel turned away from the player do.
    void setLookBack(std::function<void()> action) { lookBack = std::move(action); }
    // While paused (a panel over the story has the keyboard), no key, wheel or click is
    // turned into a press of the game's buttons.
    void setPaused(bool on) { paused = on; }
    // The one aid that sees the window's input events before they are turned into presses
    // (the reading aids: Ctrl held to skip, any key or click ending auto-read, the keys of
    // an open history); it sees them even while paused. Returning true takes the event.
    void setFirstLook(std::function<bool(QObject*, QEvent*)> look) { firstLook = std::move(look); }
    // The milliseconds counted from an arbitrary start; tests set their own.
    void setClock(std::function<qint64()> now) { clock = std::move(now); }

    // The least time between two pages read on by the wheel.
    static constexpr qint64 wheelInterval = 200;
    // A click this soon after the window became active is the click that activated it.
    static constexpr qint64 activationClickTime = 300;

    // The answer the highlight is on (-1 for none), and the button the focus mark is on.
    int highlightedAnswer() const;
    QWidget* focusedButton() const;
    // Puts the highlight on an answer of the choice on screen, as Up or Down would.
    void markAnswer(int answer);

signals:
    // The keyboard's mark has moved onto a button or an answer.
    void focusMoved(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(const QKeyEvent& key);
    void windowActivated();
    bool activatingClick() const;
    bool movieClicked(QObject* target) const;
    bool wheelTurned(const QWheelEvent& wheel);
    bool storyTarget(QObject* target) const;
    void mouseReleased(QObject* target, const QMouseEvent& mouse);
    bool ourWindow(QObject* receiver) const;

    bool readOnShown() const;
    bool choiceShown() const;
    bool readOn();
    bool chooseKey(int key);
    bool focusKey(int key, Qt::KeyboardModifiers modifiers);
    std::vector<platform::ui::ImageButton*> focusableButtons() const;
    void moveFocus(int step);
    void mark(FocusMark* mark, QWidget* target);
    void targetGone(QObject* target);

    MainWindow& window;
    bool clickReadsOn = true;
    std::function<bool()> escape;
    std::function<void()> lookBack;
    bool paused = false;
    QPointer<FocusMark> focusMark;
    QPointer<FocusMark> answerMark;
    // The keyboard has moved the focus once: from then on the mark follows the screens.
    bool focusShown = false;
    std::function<bool(QObject*, QEvent*)> firstLook;
    std::function<qint64()> clock;
    int wheelSteps = 0;
    std::optional<qint64> lastWheelReadOn;
    QObject* pressedOn = nullptr;
    // Another window has been brought to the front since the game's window was last active.
    bool background = false;
    // When the window last became active; unset for the activation it gets as it first
    // appears, which no click of the player's brought about.
    bool activatedOnce = false;
    std::optional<qint64> activatedAt;
};

} // namespace view
