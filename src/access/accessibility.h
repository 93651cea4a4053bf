#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "shell/story_watch.h"

class MainWindow;
class QAccessibleEvent;
class QAction;
class QMenu;
class QWidget;

namespace desktop {
class Settings;
}
namespace view {
class PlayerView;
class ReaderInput;
}

namespace a11y {

class Speech;

// The game for players who cannot see it, in two ways that work alone or together:
//
//   screen readers  the picture buttons and answers are named push buttons (see
//                   accessible_widgets.h); the first page after a button or an answer is
//                   told as a move of the focus onto the message, each page after it as the
//                   message's text replaced; a choice and the keyboard's moves as a move of
//                   the focus onto the first answer or the marked button. While a screen
//                   reader listens, a choice comes with its first answer highlighted, so that
//                   Down and Up move to the other answer, as the reader said
//   読み上げ (V)    the player itself reads each new page aloud, and at a choice both
//                   answers, in a Japanese voice of the desktop's speech service; it stops
//                   at the next read-on, waits while a voice of the game plays, says
//                   nothing while pages are skipped, and auto-read waits for it. Its rate
//                   and volume are in the same menu; all three are remembered.
//
// Unused, it costs nothing: its events go nowhere while no screen reader listens (as those
// of Qt's own widgets do), and the speech service is not reached until reading aloud is
// turned on.
class Accessibility : public QObject, public StoryWatcher {
    Q_OBJECT
public:
    struct Options {
        // The speech service (a recorder in tests).
        std::unique_ptr<Speech> speech;
        // Tests call voiceTick themselves; the timer then never runs.
        bool manualClock = false;
        // Where the events for screen readers go: Qt's accessibility (a recorder in tests,
        // since Qt drops every event while no screen reader's bridge is active).
        std::function<void(QAccessibleEvent&)> tell = {};
        // Whether a screen reader listens (Qt's accessibility is active; tests choose).
        std::function<bool()> screenReader = {};
    };

    Accessibility(MainWindow& window, desktop::Settings& settings, view::PlayerView& view,
                  Options options);
    ~Accessibility() override;

    void setSelfVoicing(bool on);
    bool selfVoicing() const { return voicing; }
    void setSpeechRate(int percent);
    void setSpeechVolume(int percent);

    // Tells what the player did outside the story (a screenshot kept, say): to a screen
    // reader as a notification, and aloud while reading aloud is on.
    void announce(const QString& text);

    // Says what waits for the game's voice to end, once it has.
    void voiceTick();
    static constexpr int voiceInterval = 100; // ms
    // What waits to be said (empty for nothing).
    const QString& waitingToBeSaid() const { return waiting; }

    // ---- the story's watch ----
    void pageShown(const ShownPage& page) override;
    void skipStoppedOn(const ShownPage& page) override;
    void pageLeft() override;
    void choiceShown(const QString& first, const QString& second) override;
    void choiceTaken(int index, const QString& answer) override;
    void storyEnded() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu(QMenu* menu);
    void updateMenu();
    void moveFocus(QWidget* target);
    void announcePage(const ShownPage& page);
    void tellShown(QWidget* target);
    void sayWhenFree(const QString& text);
    void stopSpeaking();
    bool busy() const;

    MainWindow& window;
    desktop::Settings& settings;
    std::unique_ptr<Speech> speech;
    const bool manualClock;
    std::function<void(QAccessibleEvent&)> tell;
    std::function<bool()> screenReader;
    view::ReaderInput& keys;
    QWidget* announcer;
    // The page text the screen reader was last told, which a new page replaces.
    QString toldPage;
    bool voicing = false;
    // Turned on, waiting for the speech service's answer.
    bool asking = false;
    QString waiting;
    QTimer voiceTimer;
    QAction* voicingItem = nullptr;
    QAction* rateItems[3] = {};
    QAction* volumeItems[3] = {};
};

// Whether a text holds anything to be read aloud: a letter or a digit, not only symbols.
bool speakable(const QString& text);

} // namespace a11y
