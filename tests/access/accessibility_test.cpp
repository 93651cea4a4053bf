#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "access/accessibility.h"
#include "access/accessible_widgets.h"
#include "access/speech.h"
#include "desktop/settings.h"
#include "platform/sound/mixer.h"
#include "reading/reading_aids.h"
#include "support/game_files.h"
#include "support/recording_speech.h"
#include "support/test_window.h"
#include "view/player_view.h"
#include "view/reader_input.h"

// The demo game as a screen reader and the self-voicing mode meet it: the accessible tree of
// each screen, the events that tell of pages, choices and the keyboard, and what is read
// aloud, recorded by a speech service that only listens.

namespace {

struct AccessGame : TestWindow {
    explicit AccessGame(const std::string& endList = {})
        : view(*window, settings, {}),
          aids(*window, settings, view, {std::filesystem::path(data.path().toStdString()) / "read.txt", true}),
          speech(new RecordingSpeech),
          access(*window, settings, view,
                 {std::unique_ptr<a11y::Speech>(speech), true,
                  [this](QAccessibleEvent& event) {
                      events.push_back({event.type(), event.object()});
                      if (event.type() == QAccessible::TextUpdated)
                          replaced.push_back(static_cast<QAccessibleTextUpdateEvent&>(event).textInserted());
                  },
                  [this] { return readerListens; }})
    {
        copyDemoGame(folder.path());
        if (!endList.empty())
            writeGameFile(folder.path(), "endlist.dat", endList);
        aids.setClock([this] { return ms; });
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
        view.show();
    }
    // The settings the tests change go back to their defaults (the process's configuration is
    // shared by every test), unless kept for a second game.
    ~AccessGame()
    {
        window->hide();
        if (keepSettings)
            return;
        access.setSelfVoicing(false);
        settings.setSkipUnread(false);
        settings.setSpeechRate(0);
        settings.setSpeechVolume(70);
    }

    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    void newGame() { run("NewGameImage_Click", &MainWindow::NewGameImage_Click); }
    void readOn()
    {
        while (window->state.transitionKind != 0)
            run("Timer1_Timer", &MainWindow::Timer1_Timer);
        run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }
    bool choiceShown() const { return !window->ui.imgSel[0]->isHidden(); }
    // Lets the game's one-off sounds (a voice) play to their end.
    void renderSound()
    {
        std::vector<float> buffer(2 * 1024);
        for (int i = 0; i < 2000 && window->wavePlayer().playingOnce(); ++i)
            window->mixer().render(buffer.data(), 1024);
    }
    void key(int code) { QTest::keyClick(&*window, Qt::Key(code)); }

    QTemporaryDir data;
    desktop::Settings settings;
    view::PlayerView view;
    reading::ReadingAids aids;
    RecordingSpeech* speech;
    // The events for screen readers, in order.
    std::vector<std::pair<QAccessible::Event, QObject*>> events;
    // The texts the message's text was replaced by, in order.
    std::vector<QString> replaced;
    bool readerListens = false;
    a11y::Accessibility access;
    qint64 ms = 0;
    bool keepSettings = false;
};

// What a screen reader is told of a widget.
struct Seen {
    QAccessible::Role role;
    QString name;
    bool visible;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{role " << seen.role << ", \"" << seen.name.toStdString() << "\", "
               << (seen.visible ? "visible" : "invisible") << "}";
}

Seen seen(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return {face->role(), face->text(QAccessible::Name), !face->state().invisible};
}

constexpr auto Button = QAccessible::Button;

// The events a screen reader was sent.
struct EventLog {
    const std::vector<std::pair<QAccessible::Event, QObject*>>& events;
    bool told(QAccessible::Event type, QObject* object) const
    {
        return std::find(events.begin(), events.end(), std::pair(type, object)) != events.end();
    }
    QObject* lastFocus() const
    {
        for (auto at = events.rbegin(); at != events.rend(); ++at)
            if (at->first == QAccessible::Focus)
                return at->second;
        return nullptr;
    }
};

void readToFirstChoice(AccessGame& g)
{
    g.newGame();
    for (int i = 0; i < 10 && !g.choiceShown(); ++i) {
        g.renderSound();
        g.access.voiceTick();
        g.readOn();
    }
    ASSERT_TRUE(g.choiceShown());
}

TEST(Accessibility, EachScreenAsAScreenReaderSeesIt)
{
    // The CG gallery and the movie gallery opened, the other two extras not.
    AccessGame g("4\r\n1\r\n0\r\n0\r\n1\r\n");
    const WidgetSet& ui = g.window->ui;
    const struct Row {
        QWidget* widget;
        Seen title, loadScreen;
    } rows[] = {
        {ui.NewGameImage, {Button, "はじめから", true}, {Button, "ロード1（空き）", true}},
        {ui.LoadGameImage, {Button, "つづきから", true}, {Button, "ロード2（セーブあり）", true}},
        {ui.CGImage, {Button, "ＣＧモード", true}, {Button, "ロード3（空き）", true}},
        {ui.SceneImage, {Button, "シーン回想（ロック中）", true}, {Button, "ロード4（空き）", true}},
        {ui.MusicImage, {Button, "音楽鑑賞（ロック中）", true}, {Button, "ロード5（空き）", true}},
        {ui.AnimeImage, {Button, "ムービー鑑賞", true}, {Button, "ロード6（空き）", true}},
        {ui.EndImage, {Button, "おわり", true}, {Button, "もどる", true}},
        {ui.imgAhead, {Button, "次へ", false}, {Button, "次へ", false}},
        // Shown but under the message: nobody can see them.
        {ui.lblSel[0], {Button, "Label1", false}, {Button, "Label1", false}},
    };
    writeGameFile(g.folder.path(), "save2.dat", " 3 \r\n");
    for (const Row& row : rows)
        EXPECT_EQ(seen(row.widget), row.title) << row.title.name.toStdString();
    // The title buttons in the order they are shown, whatever their stacking.
    QAccessibleInterface* stage = QAccessible::queryAccessibleInterface(ui.Picture1->client());
    QStringList order;
    for (int i = 0; i < stage->childCount(); ++i) {
        if (!stage->child(i)->state().invisible)
            order << stage->child(i)->text(QAccessible::Name);
        EXPECT_EQ(stage->indexOfChild(stage->child(i)), i);
    }
    EXPECT_EQ(order, QStringList({"はじめから", "つづきから", "ＣＧモード", "シーン回想（ロック中）",
                                  "音楽鑑賞（ロック中）", "ムービー鑑賞", "おわり"}));
    g.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
    for (const Row& row : rows)
        EXPECT_EQ(seen(row.widget), row.loadScreen) << row.loadScreen.name.toStdString();
    EXPECT_EQ(seen(ui.Label1).role, QAccessible::Terminal);

    // A page: its text as plain lines; the buttons of the title gone.
    g.run("EndImage_Click", &MainWindow::EndImage_Click);
    g.newGame();
    EXPECT_EQ(seen(ui.Label1),
              (Seen{QAccessible::Terminal,
                    "コハクノモリアカデミーへ、ようこそ。\n"
                    "これはプレイヤーを試すために作った、小さなデモのお話です。\n"
                    "画面の右下のボタンで、お話を読みすすめてください。",
                    true}));
    EXPECT_EQ(seen(ui.imgAhead), (Seen{Button, "次へ", true}));
    EXPECT_FALSE(seen(ui.NewGameImage).visible);
    EXPECT_FALSE(seen(ui.lblSel[1]).visible);

    // A choice: each answer a button by its text; the message hidden.
    for (int i = 0; i < 10 && !g.choiceShown(); ++i)
        g.readOn();
    EXPECT_EQ(seen(ui.lblSel[0]), (Seen{Button, "このまま教室にのこる", true}));
    EXPECT_EQ(seen(ui.lblSel[1]), (Seen{Button, "図書室へ寄り道する", true}));
    EXPECT_EQ(seen(ui.imgSel[1]), (Seen{Button, "選択肢2", true}));
    EXPECT_FALSE(seen(ui.Label1).visible);
    // The menus keep their own captions.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ui.menuBar)->child(0)->text(QAccessible::Name),
              "システム");
}

// A screen reader's press is a click: the handler runs once the request is answered, and
// only where the button can be used.
TEST(Accessibility, APressFromTheScreenReaderClicksTheButton)
{
    AccessGame g;
    QAccessibleInterface* ahead = QAccessible::queryAccessibleInterface(g.window->ui.imgAhead);
    ASSERT_EQ(ahead->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    ahead->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_TRUE(g.window->state.titleMode);

    QAccessible::queryAccessibleInterface(g.window->ui.NewGameImage)
        ->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(g.window->state.titleMode); // not before the request is answered
    QCoreApplication::processEvents();
    EXPECT_TRUE(g.window->state.gameMode);
    for (int i = 0; i < 10 && !g.choiceShown(); ++i)
        g.readOn();
    QAccessible::queryAccessibleInterface(g.window->ui.lblSel[1])
        ->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_FALSE(g.choiceShown());
    EXPECT_EQ(g.window->ui.Label1->caption().section(QStringLiteral("\r\n"), 0, 0),
              "図書室の棚には、琥珀色の背表紙の本が一冊だけあった。");
}

// A screen reader's press reaches what a click could reach, and nothing that lies shown but
// covered: a control is seen and pressed alike.
TEST(Accessibility, APressReachesOnlyWhatAClickCould)
{
    const struct Row {
        const char* name;
        std::function<QWidget*(AccessGame&)> arrange;
        bool pressed;
    } rows[] = {
        {"an answer label under the message", [](AccessGame& g) {
             g.newGame();
             g.readOn();
             return static_cast<QWidget*>(g.window->ui.lblSel[1]);
         }, false},
        {"the read-on button under the message history", [](AccessGame& g) {
             g.newGame();
             g.aids.openHistory();
             return static_cast<QWidget*>(g.window->ui.imgAhead);
         }, false},
        {"the read-on button", [](AccessGame& g) {
             g.newGame();
             return static_cast<QWidget*>(g.window->ui.imgAhead);
         }, true},
        {"an answer label at a choice", [](AccessGame& g) {
             readToFirstChoice(g);
             return static_cast<QWidget*>(g.window->ui.lblSel[1]);
         }, true},
        {"an answer button at a choice", [](AccessGame& g) {
             readToFirstChoice(g);
             return static_cast<QWidget*>(g.window->ui.imgSel[0]);
         }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AccessGame g;
        QWidget* control = row.arrange(g);
        // Shown and enabled in every row: only what covers it decides.
        ASSERT_TRUE(platform::ui::usable(control));
        QSignalSpy clicks(control, SIGNAL(clicked()));
        QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks.size(), row.pressed ? 1 : 0);
        if (!row.pressed) {
            EXPECT_FALSE(seen(control).visible);
        }
    }
}

// A page, a choice and each move of the keyboard move the focus a screen reader follows.
TEST(Accessibility, PagesChoicesAndTheKeyboardMoveTheFocus)
{
    AccessGame g;
    EventLog log{g.events};
    const WidgetSet& ui = g.window->ui;
    g.key(Qt::Key_Tab);
    EXPECT_EQ(log.lastFocus(), ui.NewGameImage);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(ui.NewGameImage)->state().focused);
    g.key(Qt::Key_Down);
    EXPECT_EQ(log.lastFocus(), ui.LoadGameImage);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(ui.NewGameImage)->state().focused);

    g.newGame();
    EXPECT_EQ(log.lastFocus(), ui.Label1);
    QAccessibleInterface* message = QAccessible::queryAccessibleInterface(ui.Label1);
    EXPECT_TRUE(message->state().focused);
    // Each page after it comes as the message's text replaced, with no move of the focus (a
    // screen reader reads neither a move back onto what it is on nor one it is told of
    // together with a move away): the whole page, the caret at its end.
    const QString first = message->text(QAccessible::Name);
    const std::size_t before = g.events.size();
    g.readOn();
    const QString second = message->text(QAccessible::Name);
    const std::vector<std::pair<QAccessible::Event, QObject*>> told(g.events.begin() + long(before), g.events.end());
    EXPECT_EQ(told, (std::vector<std::pair<QAccessible::Event, QObject*>>{{QAccessible::TextUpdated, ui.Label1}}));
    EXPECT_EQ(g.replaced, std::vector<QString>{second});
    EXPECT_NE(first, second);
    QAccessibleTextInterface* text = message->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), second);
    EXPECT_EQ(text->cursorPosition(), second.size());
    // A screen reader coming onto the message reads the line at the caret: the page is one.
    int start = -1, end = -1;
    EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end), second);
    EXPECT_EQ(text->textAtOffset(1, QAccessible::CharBoundary, &start, &end), second.mid(1, 1));
    EXPECT_EQ(std::pair(start, end), std::pair(1, 2));
    for (int i = 0; i < 10 && !g.choiceShown(); ++i)
        g.readOn();
    EXPECT_TRUE(log.told(QAccessible::ObjectShow, ui.lblSel[0]));
    EXPECT_TRUE(log.told(QAccessible::ObjectShow, ui.lblSel[1]));
    EXPECT_EQ(log.lastFocus(), ui.lblSel[0]);
    g.key(Qt::Key_Down);
    g.key(Qt::Key_Down);
    EXPECT_EQ(log.lastFocus(), ui.lblSel[1]);

    // A load ends on the choice after its save point, told as a choice.
    g.window->runHandler("save1_Click", [&] { g.window->save1_Click(); });
    g.events.clear();
    g.window->runHandler("load1_Click", [&] { g.window->load1_Click(); });
    EXPECT_EQ(log.lastFocus(), ui.lblSel[0]);
    EXPECT_EQ(seen(ui.lblSel[0]), (Seen{Button, "このまま教室にのこる", true}));
}

// While a screen reader listens, a choice comes with its first answer highlighted, as the
// reader says it: Down goes to the second, Up back, Enter takes the one last said; the page
// after the answer comes as a move onto the message. Without one, no highlight shows.
TEST(Accessibility, WithAScreenReaderTheChoiceIsHighlightedWhereTheReaderIs)
{
    for (bool listens : {false, true}) {
        SCOPED_TRACE(listens);
        AccessGame g;
        g.readerListens = listens;
        EventLog log{g.events};
        const WidgetSet& ui = g.window->ui;
        readToFirstChoice(g);
        EXPECT_EQ(log.lastFocus(), ui.lblSel[0]);
        EXPECT_EQ(g.view.input().highlightedAnswer(), listens ? 0 : -1);
        if (!listens)
            continue;
        g.key(Qt::Key_Down);
        EXPECT_EQ(log.lastFocus(), ui.lblSel[1]);
        g.key(Qt::Key_Up);
        EXPECT_EQ(log.lastFocus(), ui.lblSel[0]);
        g.key(Qt::Key_Down);
        g.events.clear();
        g.key(Qt::Key_Return);
        EXPECT_FALSE(g.choiceShown());
        EXPECT_EQ(g.events, (std::vector<std::pair<QAccessible::Event, QObject*>>{{QAccessible::Focus, ui.Label1}}));
        EXPECT_EQ(g.window->ui.Label1->caption().left(5), QStringLiteral("図書室の棚"));
    }
}

// A skip moves the focus for no page it passes: a screen reader hears the page it stops on.
TEST(Accessibility, ASkipTellsOnlyThePageItStopsOn)
{
    AccessGame g;
    g.access.setSelfVoicing(true);
    g.settings.setSkipUnread(true);
    g.newGame();
    g.events.clear();
    g.speech->log.clear();
    g.aids.setSkipping(true);
    g.aids.skipTick();
    g.aids.skipTick();
    EXPECT_TRUE(g.events.empty());
    EXPECT_TRUE(g.speech->said().empty());
    // Turned off, the skip stops on the page it passed last: told as a page read on by hand.
    g.aids.setSkipping(false);
    const std::vector<std::pair<QAccessible::Event, QObject*>> told = {
        {QAccessible::TextUpdated, g.window->ui.Label1}};
    EXPECT_EQ(g.events, told);
    EXPECT_EQ(g.replaced, std::vector<QString>{plainPage(g.window->ui.Label1->caption())});
    g.renderSound();
    g.access.voiceTick();
    EXPECT_EQ(g.speech->said(),
              std::vector<QString>{plainPage(g.window->ui.Label1->caption())});
}

// What the player tells outside the story reaches a screen reader as a notification shown.
TEST(Accessibility, AnAnnouncementIsANotificationShown)
{
    AccessGame g;
    g.events.clear();
    g.access.announce(QStringLiteral("/home/player/Pictures/vnplayer/game-20261214-035007.png"));
    ASSERT_FALSE(g.events.empty());
    EXPECT_EQ(g.events.back().first, QAccessible::ObjectShow);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(g.events.back().second);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::Notification);
    EXPECT_EQ(told->text(QAccessible::Name), "/home/player/Pictures/vnplayer/game-20261214-035007.png");
}

// Unused, it says nothing, and the window is the game's own.
TEST(Accessibility, UnusedItChangesNothing)
{
    QImage without;
    {
        TestWindow plain;
        copyDemoGame(plain.folder.path());
        plain->runHandler("Form_Load", [&] { plain->Form_Load(); });
        for (int i = 0; i < 4; ++i)
            plain->runHandler("Timer2_Timer", [&] { plain->Timer2_Timer(); });
        without = plain->centralWidget()->grab().toImage();
    }
    AccessGame g;
    EXPECT_EQ(g.window->centralWidget()->grab().toImage(), without);
    readToFirstChoice(g);
    EXPECT_TRUE(g.speech->log.empty());
    EXPECT_EQ(a11y::reportedFocus(), g.window->ui.lblSel[0]);
}

// Read aloud: the demo's pages up to its first choice and the choice's two answers, each
// cut off at the next read-on; the page with a voice is read once the voice has ended.
TEST(SelfVoicing, ReadsThePagesAndTheChoiceInOrder)
{
    AccessGame g;
    g.access.setSelfVoicing(true);
    g.newGame();
    std::vector<QString> said;
    for (int i = 0; i < 10 && !g.choiceShown(); ++i) {
        if (!g.access.waitingToBeSaid().isEmpty()) {
            // The voice of the page plays; nothing is said over it.
            said = g.speech->said();
            g.access.voiceTick();
            EXPECT_EQ(g.speech->said(), said);
            g.renderSound();
            g.access.voiceTick();
            EXPECT_TRUE(g.access.waitingToBeSaid().isEmpty());
        }
        g.readOn();
    }
    ASSERT_TRUE(g.choiceShown());
    const std::vector<QString> expected = {
        "コハクノモリアカデミーへ、ようこそ。\nこれはプレイヤーを試すために作った、小さなデモのお話です。\n"
        "画面の右下のボタンで、お話を読みすすめてください。",
        "森の奥に、琥珀色の窓がならぶ古い校舎があった。\n朝の光が、石だたみの道に長い影をのばしている。\n"
        "始業のチャイムが、森にひびいた。",
        "「おはよう～。今日は朝の光がきれいだね」\n声をかけてきたのは、同じクラスのコハクだった。",
        "二人は並んで校舎に入り、教室の扉をあけた。\n窓の外では、森の木々がしずかに揺れている。",
        "放課後。どこへ行こうか？",
        "このまま教室にのこる\n図書室へ寄り道する",
    };
    EXPECT_EQ(g.speech->said(), expected);
    // Each page was cut off by the read-on that left it.
    const std::vector<QString>& log = g.speech->log;
    for (std::size_t i = 1; i < log.size(); ++i) {
        if (log[i].startsWith(QStringLiteral("say"))) {
            EXPECT_EQ(log[i - 1], "cut") << i;
        }
    }
    // The answer cuts the choice off; the page after it is read.
    const std::size_t before = log.size();
    g.window->runHandler("imgSel_Click", [&] { g.window->imgSel_Click(0); });
    ASSERT_EQ(g.speech->log.size(), before + 2);
    EXPECT_EQ(g.speech->log[before], "cut");
    EXPECT_TRUE(g.speech->log.back().startsWith("say: 夕日のさしこむ教室で"));
}

TEST(SelfVoicing, SkippingSaysNothingAndAutoReadWaitsForTheSpeech)
{
    AccessGame g;
    g.access.setSelfVoicing(true);
    g.settings.setSkipUnread(true);
    g.newGame();
    g.speech->log.clear();
    g.aids.setSkipping(true);
    for (int i = 0; i < 100 && !g.choiceShown(); ++i) {
        g.ms += reading::ReadingAids::skipInterval;
        g.aids.skipTick();
    }
    ASSERT_TRUE(g.choiceShown());
    // Only the choice that stopped the skip is read.
    EXPECT_EQ(g.speech->said(), std::vector<QString>{"このまま教室にのこる\n図書室へ寄り道する"});

    g.window->runHandler("imgSel_Click", [&] { g.window->imgSel_Click(0); });
    ASSERT_TRUE(g.speech->speaking()); // the page after the answer
    g.aids.setAutoRead(true);
    const QString page = g.window->ui.Label1->caption();
    for (int i = 0; i < 10; ++i) {
        g.ms += 60000;
        g.aids.autoTick();
    }
    EXPECT_EQ(g.window->ui.Label1->caption(), page);
    g.speech->talking = false; // said to its end
    g.aids.autoTick();
    g.ms += 60000;
    g.aids.autoTick();
    EXPECT_NE(g.window->ui.Label1->caption(), page);
}

TEST(SelfVoicing, WithoutAJapaneseVoiceItSaysSoOnceAndStaysOff)
{
    AccessGame g;
    g.speech->problem = QStringLiteral("no Japanese voice");
    g.access.setSelfVoicing(true);
    ASSERT_EQ(g.host.boxes.size(), 1u);
    EXPECT_EQ(g.host.boxes[0].text, "no Japanese voice");
    EXPECT_EQ(g.host.boxes[0].caption, "読み上げ");
    EXPECT_FALSE(g.access.selfVoicing());
    EXPECT_FALSE(g.settings.selfVoicing());
    g.newGame();
    g.readOn();
    EXPECT_TRUE(g.speech->log.empty());
    EXPECT_EQ(g.host.boxes.size(), 1u);
}

TEST(SelfVoicing, RateVolumeAndTheToggleAreRemembered)
{
    {
        AccessGame g;
        g.keepSettings = true;
        g.access.setSpeechRate(50);
        g.access.setSpeechVolume(40);
        g.access.setSelfVoicing(true);
        EXPECT_DOUBLE_EQ(g.speech->rate, 0.5);
        EXPECT_DOUBLE_EQ(g.speech->volume, 0.4);
    }
    AccessGame again;
    QCoreApplication::processEvents(); // turned on once the window is up
    EXPECT_TRUE(again.access.selfVoicing());
    EXPECT_EQ(again.settings.speechRate(), 50);
    EXPECT_EQ(again.settings.speechVolume(), 40);
    // The V key turns it off.
    again.key(Qt::Key_V);
    EXPECT_FALSE(again.access.selfVoicing());
    EXPECT_FALSE(again.settings.selfVoicing());
}

TEST(SelfVoicing, OnlyTextWithLettersOrDigitsIsSpoken)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"……", false}, {"「！？」", false}, {"\n\n", false}, {"　", false},
        {"あ", true}, {"①", true}, {"「……ん」", true}, {"7", true}, {"ｶ", true},
    };
    for (const auto& [text, spoken] : cases)
        EXPECT_EQ(a11y::speakable(QString::fromUtf8(text)), spoken) << text;
}

} // namespace
