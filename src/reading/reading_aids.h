#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "reading/message_history.h"
#include "reading/read_pages.h"
#include "shell/story_watch.h"

class MainWindow;
class QAction;
class QKeyEvent;
class QMenu;

namespace desktop {
class Settings;
}
namespace view {
class PlayerView;
}

namespace reading {

// The reading aids players expect around the story: the message history, skipping pages
// already read, and reading on by itself. They listen to the story through its watch and
// act on it only as a player would, by pressing the read-on button; their items go in the
// "表示" menu. Used nowhere, they change nothing.
//
//   history  Page Up, the wheel turned away from the player, or 履歴: the pages read since
//            the story began; nothing of the story advances while it is open. Enter (the
//            page at the foot of the view) or a double click on a page goes back to it,
//            if the story can go back that far
//   skip     Ctrl held, or スキップ (S): reads on page after page until a choice, the end,
//            a message box, or (unless 未読もスキップ) the first page never read before,
//            however it came (after an answer taken with Ctrl held, say)
//   auto     オート (A): reads on once a page has been shown long enough for its length,
//            its voice has ended and it has been read aloud; stops at a choice and the
//            end, and at any click or key
class ReadingAids : public QObject, public StoryWatcher {
    Q_OBJECT
public:
    struct Options {
        // The file of the pages read (in the user's data folder).
        std::filesystem::path readPagesFile;
        // Tests call the tick handlers themselves and give the time; the timers then never
        // run.
        bool manualClock = false;
    };

    ReadingAids(MainWindow& window, desktop::Settings& settings, view::PlayerView& view,
                Options options);
    ~ReadingAids() override;

    // ---- the tick handlers, run by their timers (or by tests) ----
    // Reads on one page while skipping (a running transition is first taken to its end).
    void skipTick();
    // Reads on when the page has been shown long enough.
    void autoTick();
    // The milliseconds counted from an arbitrary start; tests set their own.
    void setClock(std::function<qint64()> now) { clock = std::move(now); }

    // ---- what the menu and the keys do ----
    void setSkipping(bool on);
    void setAutoRead(bool on);
    void openHistory();
    void closeHistory();

    // Ctrl held down (or let go); skips once it has been held, alone, for holdDelay
    // milliseconds, so that a Ctrl shortcut typed at a person's pace (Ctrl down up to a
    // second before the other key) reads nothing on.
    void setCtrlHeld(bool held);
    static constexpr qint64 holdDelay = 1100;
    static constexpr int skipInterval = 25; // ms: 40 pages a second at most
    static constexpr int autoInterval = 50;

    bool skipping() const;
    bool skipToggled() const { return skipOn; }
    bool autoReading() const { return autoOn; }
    bool historyOpen() const;
    const MessageHistory& history() const { return pages; }
    ReadPages& readPages() { return read; }
    // How long auto-read leaves a page of this text on screen, at the given speed.
    static qint64 autoDelay(const QString& text, int charactersPerSecond);

    // ---- the story's watch ----
    void storyBegun(bool replay) override;
    void pageShown(const ShownPage& page) override;
    void pageLeft() override;
    void choiceShown(const QString& first, const QString& second) override;
    void choiceTaken(int index, const QString& answer) override;
    void storyEnded() override;
    void storyRewound(std::size_t screen) override;

private:
    // The window's input, seen before it is turned into presses of the game's buttons.
    bool lookAtInput(QObject* watched, QEvent* event);
    bool inWindow(QObject* watched) const;
    bool keyEvent(QObject* watched, QKeyEvent& key);
    bool forwardToHistory(QKeyEvent& key);
    void trackCtrl(const QKeyEvent& key);
    void playerActed();

    void buildMenu(QMenu* menu);
    void updateMenu();
    bool inStory() const;
    bool readOnUsable() const;
    bool choiceOnScreen() const;
    void pressReadOn();
    bool stopsSkip(const PageKey& page) const;
    void stopSkipping();
    void endSkipIfStopped();
    void runTimers();
    qint64 now() const { return clock(); }

    MainWindow& window;
    desktop::Settings& settings;
    view::PlayerView& view;
    const bool manualClock;
    std::function<qint64()> clock;
    ReadPages read;
    MessageHistory pages;
    QPointer<HistoryPanel> panel;
    // A key being handed to the open history (which passes the filter again).
    bool forwardingKey = false;

    // Skip: by the menu toggle, or by Ctrl held alone since heldSince. A held skip that
    // stopped (an unread page, the end) waits for Ctrl to be let go and pressed again.
    bool skipOn = false;
    bool ctrlHeld = false;
    bool ctrlHalted = false;
    qint64 heldSince = 0;
    QTimer skipTimer;
    // The page on screen, never shown before, came while skipping or with Ctrl down: no skip
    // reads on from it. Cleared as it is left (a read-on) and when a story begins.
    bool unreadStopsSkip = false;

    // Auto-read: the wait for the page shown now, counted from the moment the read-on
    // button could be used.
    bool autoOn = false;
    qint64 pageDelay = 0;
    std::optional<qint64> readySince;
    QTimer autoTimer;

    QAction* historyItem = nullptr;
    QAction* skipItem = nullptr;
    QAction* autoItem = nullptr;
    QAction* skipUnreadItem = nullptr;
    QAction* speedItems[3] = {};
};

} // namespace reading
