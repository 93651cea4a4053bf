#include "reading/reading_aids.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "desktop/settings.h"
#include "platform/sound/wave_player.h"
#include "shell/main_window.h"
#include "view/player_view.h"
#include "view/reader_input.h"

namespace reading {

namespace {

using platform::ui::reachable;

struct Speed {
    const char* caption;
    int charactersPerSecond;
};
const Speed speeds[] = {{"遅い", 6}, {"普通", 10}, {"速い", 16}};

// The least time a page stays, whatever its length.
constexpr qint64 autoBaseDelay = 800;
// A transition taken to its end in one skip tick; more frames than any kind has.
constexpr int transitionFrameLimit = 256;

} // namespace

ReadingAids::ReadingAids(MainWindow& window, desktop::Settings& settings,
                         view::PlayerView& view, Options options)
    : window(window), settings(settings), view(view), manualClock(options.manualClock),
      read(std::move(options.readPagesFile))
{
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    clock = [elapsed] { return elapsed->elapsed(); };

    panel = new HistoryPanel(window.ui.Picture1->parentWidget(), window.ui.Label1->font());
    connect(panel, &HistoryPanel::closeAsked, this, &ReadingAids::closeHistory);
    connect(panel, &HistoryPanel::pageChosen, this, [this, &window](std::size_t screen) {
        if (window.storyWatch.goBackTo(screen))
            closeHistory();
    });
    skipTimer.setInterval(skipInterval);
    connect(&skipTimer, &QTimer::timeout, this, &ReadingAids::skipTick);
    autoTimer.setInterval(autoInterval);
    connect(&autoTimer, &QTimer::timeout, this, &ReadingAids::autoTick);

    view.input().setLookBack([this] { openHistory(); });
    view.input().setFirstLook([this](QObject* watched, QEvent* event) {
        return lookAtInput(watched, event);
    });
    buildMenu(view.menu());
    window.storyWatch.add(*this);
    window.storyWatch.setSkipStop([this](const PageKey& page) { return stopsSkip(page); });
}

ReadingAids::~ReadingAids()
{
    window.storyWatch.setSkipStop(nullptr);
    window.storyWatch.remove(*this);
    view.input().setFirstLook({});
    view.input().setLookBack({});
    view.input().setPaused(false);
    delete panel.data();
}

void ReadingAids::buildMenu(QMenu* menu)
{
    menu->addSeparator();
    historyItem = menu->addAction(QStringLiteral("履歴"));
    historyItem->setCheckable(true);
    connect(historyItem, &QAction::triggered, this,
            [this] { historyOpen() ? closeHistory() : openHistory(); });
    skipItem = menu->addAction(QStringLiteral("スキップ"));
    skipItem->setCheckable(true);
    skipItem->setShortcut(QKeySequence(Qt::Key_S));
    // A held key presses once: its repeats would toggle it back and forth.
    skipItem->setAutoRepeat(false);
    connect(skipItem, &QAction::triggered, this, [this] { setSkipping(!skipOn); });
    autoItem = menu->addAction(QStringLiteral("オート"));
    autoItem->setCheckable(true);
    autoItem->setShortcut(QKeySequence(Qt::Key_A));
    autoItem->setAutoRepeat(false);
    connect(autoItem, &QAction::triggered, this, [this] { setAutoRead(!autoOn); });
    skipUnreadItem = menu->addAction(QStringLiteral("未読もスキップ"));
    skipUnreadItem->setCheckable(true);
    connect(skipUnreadItem, &QAction::triggered, this,
            [this](bool on) { settings.setSkipUnread(on); });
    QMenu* speedMenu = menu->addMenu(QStringLiteral("オートの速さ"));
    for (int i = 0; i < 3; ++i) {
        speedItems[i] = speedMenu->addAction(QString::fromUtf8(speeds[i].caption));
        speedItems[i]->setCheckable(true);
        connect(speedItems[i], &QAction::triggered, this, [this, i] {
            settings.setAutoReadSpeed(speeds[i].charactersPerSecond);
            updateMenu();
        });
    }
    connect(menu, &QMenu::aboutToShow, this, &ReadingAids::updateMenu);
    updateMenu();
}

void ReadingAids::updateMenu()
{
    historyItem->setChecked(historyOpen());
    historyItem->setEnabled(historyOpen() || inStory());
    skipItem->setChecked(skipOn);
    autoItem->setChecked(autoOn);
    skipUnreadItem->setChecked(settings.skipUnread());
    const int speed = settings.autoReadSpeed();
    for (int i = 0; i < 3; ++i)
        speedItems[i]->setChecked(speeds[i].charactersPerSecond == speed);
}

// The story on screen: begun and not ended, and neither the title nor the load screen in
// its place.
bool ReadingAids::inStory() const
{
    const EngineState& state = window.state;
    return window.storyWatch.storyRunning() && !state.titleMode && !state.loadScreenMode;
}

bool ReadingAids::readOnUsable() const
{
    return reachable(window.ui.imgAhead);
}

bool ReadingAids::choiceOnScreen() const
{
    return reachable(window.ui.imgSel[0]) && reachable(window.ui.imgSel[1]);
}

// The read-on button pressed as the mouse presses it.
void ReadingAids::pressReadOn()
{
    emit window.ui.imgAhead->clicked();
}

// ---- the message history ----

bool ReadingAids::historyOpen() const
{
    return panel && panel->isVisible();
}

void ReadingAids::openHistory()
{
    if (historyOpen() || !inStory())
        return;
    view.input().setPaused(true);
    panel->open(pages);
    updateMenu();
}

void ReadingAids::closeHistory()
{
    if (!historyOpen())
        return;
    panel->hide();
    view.input().setPaused(false);
    window.setFocus();
    // Auto-read counts the page's time afresh.
    readySince.reset();
    updateMenu();
}

// ---- skip ----

bool ReadingAids::skipping() const
{
    const bool held = ctrlHeld && !ctrlHalted && now() - heldSince >= holdDelay;
    return skipOn || held;
}

void ReadingAids::setSkipping(bool on)
{
    skipOn = on && inStory();
    if (skipOn)
        setAutoRead(false);
    endSkipIfStopped();
    runTimers();
    updateMenu();
}

void ReadingAids::setCtrlHeld(bool held)
{
    if (held && !ctrlHeld) {
        heldSince = now();
        ctrlHalted = false;
    }
    ctrlHeld = held;
    endSkipIfStopped();
    runTimers();
}

// A skip stops at a page never shown before, unless unread pages are skipped too.
bool ReadingAids::stopsSkip(const PageKey& page) const
{
    return !settings.skipUnread() && !read.contains(page);
}

// Skipping ends: the toggle turned off, and Ctrl, if it is held, must be let go first.
void ReadingAids::stopSkipping()
{
    skipOn = false;
    ctrlHalted = ctrlHeld;
    endSkipIfStopped();
    runTimers();
    updateMenu();
}

// Once nothing skips any more, a page the last skipped read-on showed stands as read by
// hand: its held sound starts, and it is handed out and announced.
void ReadingAids::endSkipIfStopped()
{
    if (!skipping())
        window.storyWatch.skipEnded();
}

void ReadingAids::skipTick()
{
    if (!skipping())
        return runTimers();
    if (!inStory() || QApplication::activeModalWidget())
        return stopSkipping();
    if (historyOpen())
        return;
    // At a choice the toggle was turned off when it appeared; Ctrl held waits for the
    // answer and reads on after it.
    if (choiceOnScreen())
        return;
    if (unreadStopsSkip)
        return stopSkipping();
    // A running transition jumps to its last frame, which is shown for a tick.
    if (window.state.transitionKind != 0) {
        for (int frame = 0; frame < transitionFrameLimit && window.state.transitionKind != 0; ++frame)
            window.runHandler("Timer1_Timer", [this] { window.Timer1_Timer(); });
        return;
    }
    if (!readOnUsable())
        return;
    window.storyWatch.muteReadOn(true);
    pressReadOn();
    window.storyWatch.muteReadOn(false);
}

// ---- auto-read ----

qint64 ReadingAids::autoDelay(const QString& text, int charactersPerSecond)
{
    qint64 characters = 0;
    for (const QChar c : text)
        characters += c != QLatin1Char('\r') && c != QLatin1Char('\n');
    return autoBaseDelay + characters * 1000 / std::max(charactersPerSecond, 1);
}

void ReadingAids::setAutoRead(bool on)
{
    autoOn = on && inStory();
    readySince.reset();
    if (autoOn) {
        skipOn = false;
        endSkipIfStopped();
    }
    runTimers();
    updateMenu();
}

void ReadingAids::autoTick()
{
    if (!autoOn)
        return runTimers();
    if (!inStory() || QApplication::activeModalWidget() || choiceOnScreen())
        return setAutoRead(false);
    if (historyOpen() || skipping())
        return;
    if (!readOnUsable()) {
        readySince.reset();
        return;
    }
    if (!readySince)
        readySince = now();
    if (now() - *readySince < pageDelay || window.wavePlayer().playingOnce() ||
        window.storyWatch.readingAloud())
        return;
    readySince.reset();
    pressReadOn();
}

// The timers run only while there is something for them to do, so an idle window is not
// woken.
void ReadingAids::runTimers()
{
    if (manualClock)
        return;
    const bool skipWanted = skipOn || (ctrlHeld && !ctrlHalted);
    if (skipWanted != skipTimer.isActive())
        skipWanted ? skipTimer.start() : skipTimer.stop();
    if (autoOn != autoTimer.isActive())
        autoOn ? autoTimer.start() : autoTimer.stop();
}

// ---- the story's watch ----

void ReadingAids::storyBegun(bool)
{
    pages.clear();
    unreadStopsSkip = false;
    closeHistory();
}

// A page never shown before stops a skip, and one that comes with Ctrl down (held across an
// answer, say) stops the skip to come: no skip reads on from it until it has been read on by
// hand.
void ReadingAids::pageShown(const ShownPage& page)
{
    pages.addPage(page.text, window.storyWatch.screen());
    if (read.mark(page.key)) {
        if ((skipping() || ctrlHeld) && !settings.skipUnread()) {
            unreadStopsSkip = true;
            stopSkipping();
        }
        read.save();
    }
    pageDelay = autoDelay(page.text, settings.autoReadSpeed());
    readySince.reset();
}

void ReadingAids::pageLeft()
{
    unreadStopsSkip = false;
}

// A choice turns the skip toggle off; Ctrl held goes on after the answer.
void ReadingAids::choiceShown(const QString&, const QString&)
{
    if (!skipOn)
        return;
    skipOn = false;
    runTimers();
    updateMenu();
}

void ReadingAids::choiceTaken(int, const QString& answer)
{
    pages.addAnswer(answer, window.storyWatch.screen());
}

// Going back stops skipping and auto-read, and takes the history back to the screen that
// is told again next.
void ReadingAids::storyRewound(std::size_t screen)
{
    if (skipping())
        stopSkipping();
    setAutoRead(false);
    unreadStopsSkip = false;
    pages.rewind(screen);
}

void ReadingAids::storyEnded()
{
    closeHistory();
    if (skipping())
        stopSkipping();
    setAutoRead(false);
    read.flush();
}

// ---- keys and clicks ----

// Ctrl is let go of when the window loses the keyboard; a key or a click in the window
// ends auto-read; while the history is open it has the keyboard.
bool ReadingAids::lookAtInput(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationDeactivate:
        setCtrlHeld(false);
        return false;
    case QEvent::WindowDeactivate:
        if (watched == &window)
            setCtrlHeld(false);
        return false;
    case QEvent::MouseButtonPress:
        if (inWindow(watched))
            playerActed();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return inWindow(watched) && keyEvent(watched, *static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

bool ReadingAids::inWindow(QObject* watched) const
{
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &window &&
           !QApplication::activePopupWidget() && !qobject_cast<QMenuBar*>(watched);
}

bool ReadingAids::keyEvent(QObject* watched, QKeyEvent& key)
{
    // The history has the keyboard while it is open, wherever the focus is (full screen,
    // the window's own widgets are inside a graphics view).
    if (historyOpen() && key.type() == QEvent::KeyPress && watched != panel && !forwardingKey)
        return forwardToHistory(key);
    if (key.isAutoRepeat())
        return false;
    trackCtrl(key);
    if (key.type() == QEvent::KeyPress)
        playerActed();
    return false;
}

bool ReadingAids::forwardToHistory(QKeyEvent& key)
{
    forwardingKey = true;
    QApplication::sendEvent(panel, &key);
    forwardingKey = false;
    return true;
}

// Ctrl pressed alone starts the wait to skip; another key while it is held makes it part
// of a shortcut, which skips nothing until Ctrl is let go and pressed again.
void ReadingAids::trackCtrl(const QKeyEvent& key)
{
    const bool control = key.key() == Qt::Key_Control;
    if (key.type() == QEvent::KeyRelease) {
        if (control)
            setCtrlHeld(false);
        return;
    }
    if (control) {
        if (key.type() == QEvent::KeyPress)
            setCtrlHeld(true);
    } else if (ctrlHeld && !ctrlHalted) {
        ctrlHalted = true;
        endSkipIfStopped();
        runTimers();
    }
}

// Any key or click of the player's turns auto-read off.
void ReadingAids::playerActed()
{
    if (autoOn)
        setAutoRead(false);
}

} // namespace reading
