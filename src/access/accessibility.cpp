#include "access/accessibility.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <algorithm>

#include "access/accessible_widgets.h"
#include "access/speech.h"
#include "desktop/settings.h"
#include "platform/sound/wave_player.h"
#include "shell/main_window.h"
#include "view/player_view.h"
#include "view/reader_input.h"

namespace a11y {

namespace {

struct Level {
    const char* caption;
    int percent;
};
const Level rates[] = {{"遅い", -50}, {"普通", 0}, {"速い", 50}};
const Level volumes[] = {{"小", 40}, {"中", 70}, {"大", 100}};

} // namespace

bool speakable(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

Accessibility::Accessibility(MainWindow& window, desktop::Settings& settings,
                             view::PlayerView& view, Options options)
    : window(window), settings(settings), speech(std::move(options.speech)),
      manualClock(options.manualClock), tell(std::move(options.tell)),
      screenReader(std::move(options.screenReader)), keys(view.input())
{
    if (!tell)
        tell = [](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); };
    if (!screenReader)
        screenReader = [] { return QAccessible::isActive(); };
    installAccessibleWidgets();
    describeWindow(&window);
    announcer = new QWidget(&window);
    announcer->setFixedSize(0, 0);
    announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    announcer->show();
    setAnnouncer(announcer);
    voiceTimer.setInterval(voiceInterval);
    connect(&voiceTimer, &QTimer::timeout, this, &Accessibility::voiceTick);
    connect(&view.input(), &view::ReaderInput::focusMoved, this, &Accessibility::moveFocus);
    buildMenu(view.menu());
    window.storyWatch.add(*this);
    window.storyWatch.setReadingAloud([this] { return busy(); });
    // Reading aloud remembered on is turned on once the window is up, so that a box saying
    // it cannot be has a window to stand over.
    if (settings.selfVoicing())
        QTimer::singleShot(0, this, [this] { setSelfVoicing(true); });
}

Accessibility::~Accessibility()
{
    window.storyWatch.setReadingAloud(nullptr);
    window.storyWatch.remove(*this);
    qApp->removeEventFilter(this);
    describeWindow(nullptr);
    setReportedFocus(nullptr);
    setAnnouncer(nullptr);
}

void Accessibility::buildMenu(QMenu* menu)
{
    menu->addSeparator();
    voicingItem = menu->addAction(QStringLiteral("読み上げ"));
    voicingItem->setCheckable(true);
    voicingItem->setShortcut(QKeySequence(Qt::Key_V));
    // A held key presses once: its repeats would toggle it back and forth.
    voicingItem->setAutoRepeat(false);
    connect(voicingItem, &QAction::triggered, this, [this] { setSelfVoicing(!(voicing || asking)); });

    auto levels = [&](const char* caption, const auto& table, QAction** items, auto choose) {
        QMenu* sub = menu->addMenu(QString::fromUtf8(caption));
        auto* group = new QActionGroup(sub);
        for (std::size_t i = 0; i < std::size(table); ++i) {
            items[i] = sub->addAction(QString::fromUtf8(table[i].caption));
            items[i]->setCheckable(true);
            group->addAction(items[i]);
            const int percent = table[i].percent;
            connect(items[i], &QAction::triggered, this, [this, choose, percent] { (this->*choose)(percent); });
        }
    };
    levels("読み上げの速さ", rates, rateItems, &Accessibility::setSpeechRate);
    levels("読み上げの音量", volumes, volumeItems, &Accessibility::setSpeechVolume);
    updateMenu();
}

void Accessibility::updateMenu()
{
    voicingItem->setChecked(voicing || asking);
    for (std::size_t i = 0; i < std::size(rates); ++i)
        rateItems[i]->setChecked(settings.speechRate() == rates[i].percent);
    for (std::size_t i = 0; i < std::size(volumes); ++i)
        volumeItems[i]->setChecked(settings.speechVolume() == volumes[i].percent);
}

// Turned on, the speech service is asked whether it can read Japanese; reading aloud begins
// with its answer. When it cannot, a box says why and reading aloud stays off (and is
// remembered off).
void Accessibility::setSelfVoicing(bool on)
{
    if (!on) {
        asking = false;
        if (voicing) {
            stopSpeaking();
            qApp->removeEventFilter(this);
        }
        voicing = false;
        settings.setSelfVoicing(false);
        return updateMenu();
    }
    if (voicing || asking)
        return updateMenu();
    asking = true;
    updateMenu();
    speech->check([this](const QString& problem) {
        if (!std::exchange(asking, false))
            return; // turned off again before the answer
        if (!problem.isEmpty()) {
            settings.setSelfVoicing(false);
            updateMenu();
            window.host().messageBox(problem, QStringLiteral("読み上げ"),
                                     platform::MessageIcon::Exclamation);
            return;
        }
        speech->setRate(settings.speechRate() / 100.0);
        speech->setVolume(settings.speechVolume() / 100.0);
        qApp->installEventFilter(this);
        voicing = true;
        settings.setSelfVoicing(true);
        updateMenu();
    });
}

void Accessibility::setSpeechRate(int percent)
{
    settings.setSpeechRate(percent);
    if (voicing)
        speech->setRate(percent / 100.0);
    updateMenu();
}

void Accessibility::setSpeechVolume(int percent)
{
    settings.setSpeechVolume(percent);
    if (voicing)
        speech->setVolume(percent / 100.0);
    updateMenu();
}

// ---- telling the screen reader ----

// A screen reader reads what the focus moves onto; moving it is how a page or a choice is
// told.
void Accessibility::moveFocus(QWidget* target)
{
    setReportedFocus(target);
    if (!target)
        return;
    QAccessibleEvent focus(target, QAccessible::Focus);
    tell(focus);
}

void Accessibility::tellShown(QWidget* target)
{
    QAccessibleEvent shown(target, QAccessible::ObjectShow);
    tell(shown);
}

void Accessibility::announce(const QString& text)
{
    announcer->setProperty("announcement", text);
    QAccessibleEvent hidden(announcer, QAccessible::ObjectHide);
    tell(hidden);
    tellShown(announcer);
    if (voicing)
        speech->say(text);
}

// ---- reading aloud ----

bool Accessibility::busy() const
{
    return voicing && (!waiting.isEmpty() || speech->speaking());
}

// A voice of the game is heard to its end first.
void Accessibility::sayWhenFree(const QString& text)
{
    if (!voicing || !speakable(text))
        return;
    speech->stop();
    waiting = text;
    voiceTick();
}

void Accessibility::voiceTick()
{
    if (waiting.isEmpty()) {
        voiceTimer.stop();
        return;
    }
    if (window.wavePlayer().playingOnce()) {
        if (!manualClock && !voiceTimer.isActive())
            voiceTimer.start();
        return;
    }
    voiceTimer.stop();
    speech->say(std::exchange(waiting, QString()));
}

void Accessibility::stopSpeaking()
{
    waiting.clear();
    voiceTimer.stop();
    speech->stop();
}

// A message box of the game is read aloud as it opens.
bool Accessibility::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && voicing)
            speech->say(box->text());
    }
    return false;
}

// ---- the story's watch ----

// Pages a skip passes over are neither announced nor read aloud: only the page it stops on.
void Accessibility::pageShown(const ShownPage& page)
{
    if (!page.skippedOver)
        announcePage(page);
}

void Accessibility::skipStoppedOn(const ShownPage& page)
{
    announcePage(page);
}

// A screen reader reads what the focus moves onto, but not again an object it already has
// the focus on, nor a move it is told of together with a move away: a page that comes while
// the focus is on the message is told as the message's text replaced, which it reads out.
void Accessibility::announcePage(const ShownPage& page)
{
    const QString text = plainPage(page.text);
    if (reportedFocus() == window.ui.Label1) {
        QAccessibleTextUpdateEvent replaced(window.ui.Label1, 0, toldPage, text);
        tell(replaced);
    } else {
        moveFocus(window.ui.Label1);
    }
    toldPage = text;
    sayWhenFree(text);
}

void Accessibility::pageLeft()
{
    if (voicing)
        stopSpeaking();
}

void Accessibility::choiceShown(const QString& first, const QString& second)
{
    tellShown(window.ui.lblSel[0]);
    tellShown(window.ui.lblSel[1]);
    if (screenReader())
        keys.markAnswer(0); // which moves the focus onto it
    else
        moveFocus(window.ui.lblSel[0]);
    sayWhenFree(first + QLatin1Char('\n') + second);
}

void Accessibility::choiceTaken(int, const QString&)
{
    if (voicing)
        stopSpeaking();
}

void Accessibility::storyEnded()
{
    if (voicing)
        stopSpeaking();
}

} // namespace a11y
