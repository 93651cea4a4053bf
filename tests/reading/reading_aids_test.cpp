#include <QDialog>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "desktop/settings.h"
#include "platform/files/cp932.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wave_player.h"
#include "reading/reading_aids.h"
#include "support/game_files.h"
#include "support/test_window.h"
#include "view/player_view.h"

// The reading aids around the demo game: skip, auto-read, the message history and the
// pages read, each driven by its tick handler and a clock the test sets.

namespace {

namespace fs = std::filesystem;

// The demo's pages up to its first choice, by their first line.
const char* const firstPages[] = {"コハクノモリアカデミーへ、ようこそ。",
                                  "森の奥に、琥珀色の窓がならぶ古い校舎があった。",
                                  "「おはよう～。今日は朝の光がきれいだね」",
                                  "二人は並んで校舎に入り、教室の扉をあけた。",
                                  "放課後。どこへ行こうか？"};

struct ReadingGame : TestWindow {
    // `data` holds the pages read; a second game on the same data folder is a second play.
    explicit ReadingGame(const QString& data)
        : readPagesFile(fs::path(data.toStdString()) / "read-pages" / "demo.txt"),
          view(*window, settings, {}),
          aids(*window, settings, view, {readPagesFile, true})
    {
        copyDemoGame(folder.path());
        aids.setClock([this] { return ms; });
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
    }

    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    void newGame() { run("NewGameImage_Click", &MainWindow::NewGameImage_Click); }
    void answer(int index)
    {
        window->runHandler("imgSel_Click", [this, index] { window->imgSel_Click(index); });
    }
    // Reads on by hand once the transition on screen has ended.
    void readOn()
    {
        while (window->state.transitionKind != 0)
            run("Timer1_Timer", &MainWindow::Timer1_Timer);
        run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }
    bool choiceShown() const { return !window->ui.imgSel[0]->isHidden(); }
    bool readOnUsable() const
    {
        return window->ui.imgAhead->isVisible() && window->ui.imgAhead->isEnabled();
    }
    std::string message() const { return window->ui.Label1->caption().toStdString(); }
    bool showing(const char* firstLine) const { return message().rfind(firstLine, 0) == 0; }

    // Skip ticks, the clock moving on as the timer would, until skipping stops or `limit`
    // ticks have run. Returns the ticks run.
    int skipUntilStopped(int limit = 100)
    {
        int ticks = 0;
        while (ticks < limit && aids.skipping() && !choiceShown() && !window->state.titleMode) {
            ms += reading::ReadingAids::skipInterval;
            aids.skipTick();
            ++ticks;
        }
        return ticks;
    }
    void renderSound(int milliseconds)
    {
        std::vector<float> buffer(2 * 1024);
        for (int done = 0; done < milliseconds * 44100 / 1000; done += 1024)
            window->mixer().render(buffer.data(), 1024);
    }

    fs::path readPagesFile;
    desktop::Settings settings;
    view::PlayerView view;
    reading::ReadingAids aids;
    qint64 ms = 0;
};

// The pages of the demo read by hand from a new game up to its first choice.
void readToFirstChoice(ReadingGame& g)
{
    g.newGame();
    for (int i = 0; i < 10 && !g.choiceShown(); ++i)
        g.readOn();
    ASSERT_TRUE(g.choiceShown());
}

TEST(Skip, StopsAtTheFirstUnreadPageAndReachesTheChoiceOnTheSecondPlay)
{
    QTemporaryDir data;
    {
        ReadingGame first(data.path());
        first.newGame();
        ASSERT_TRUE(first.showing(firstPages[0]));
        first.aids.setSkipping(true);
        first.skipUntilStopped();
        // The new game's first page had been shown; the next one never had.
        EXPECT_TRUE(first.showing(firstPages[1])) << first.message();
        EXPECT_FALSE(first.aids.skipToggled());
        for (int i = 0; i < 10 && !first.choiceShown(); ++i)
            first.readOn();
        // On past the choice to the library, and one page more.
        first.answer(1);
        first.readOn();
    }
    ReadingGame second(data.path());
    second.newGame();
    // Ctrl held: nothing before it has been held alone for a moment.
    second.aids.setCtrlHeld(true);
    second.ms += reading::ReadingAids::holdDelay - 1;
    second.aids.skipTick();
    EXPECT_TRUE(second.showing(firstPages[0]));
    second.ms += 1;
    const int ticks = second.skipUntilStopped();
    EXPECT_TRUE(second.choiceShown());
    // Once it skips, a page a tick and one more tick for the transition's last frame: the
    // pages to the choice go by in well under a second.
    EXPECT_LE(ticks * reading::ReadingAids::skipInterval, 1000);
    // The first play's pages: those up to the choice, the library and the rain.
    EXPECT_EQ(second.aids.readPages().size(), std::size(firstPages) + 2);

    // Ctrl still held: after the answer it skips on, to the next unread page.
    second.answer(1);
    EXPECT_TRUE(second.aids.skipping());
    second.skipUntilStopped();
    EXPECT_FALSE(second.aids.skipping());
    EXPECT_EQ(second.aids.history().entries().back().text.section('\n', 0, 0).toStdString(),
              "「この印、森の奥の①番目の木だよ」");
    second.aids.setCtrlHeld(false);
}

TEST(Skip, StopsWhereItShould)
{
    struct Case {
        const char* name;
        bool byCtrl; // else by the toggle
        std::function<void(ReadingGame&)> stop;
    };
    const Case cases[] = {
        {"Ctrl let go", true, [](ReadingGame& g) { g.aids.setCtrlHeld(false); }},
        {"the toggle turned off", false, [](ReadingGame& g) { g.aids.setSkipping(false); }},
        {"a message box", true,
         [](ReadingGame& g) {
             auto* box = new QDialog(&*g.window);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->setModal(true);
             box->show();
         }},
        {"a new story", false, [](ReadingGame& g) { g.run("NewGame_Click", &MainWindow::NewGame_Click); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        ReadingGame g(data.path());
        g.settings.setSkipUnread(true);
        g.newGame();
        c.byCtrl ? g.aids.setCtrlHeld(true) : g.aids.setSkipping(true);
        g.ms += reading::ReadingAids::holdDelay;
        g.aids.skipTick();
        ASSERT_TRUE(g.showing(firstPages[1]));
        c.stop(g);
        const std::string before = g.message();
        for (int i = 0; i < 5; ++i)
            g.aids.skipTick();
        EXPECT_EQ(g.message(), before);
        EXPECT_FALSE(g.aids.skipToggled());
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        QApplication::processEvents();
    }
}

// A Ctrl shortcut typed at a person's pace, Ctrl down up to a second before the other key,
// reads nothing on, the skip's timer ticking all the while; held alone, Ctrl skips.
TEST(Skip, ACtrlShortcutAtAPersonsPaceDoesNotSkip)
{
    for (const qint64 pause : {0, 350, 1000}) {
        SCOPED_TRACE(pause);
        QTemporaryDir data;
        ReadingGame g(data.path());
        g.settings.setSkipUnread(true);
        g.newGame();
        QWidget* target = g.window->ui.Label1;
        QTest::keyPress(target, Qt::Key_Control);
        for (qint64 waited = 0; waited < pause; waited += reading::ReadingAids::skipInterval) {
            g.ms += reading::ReadingAids::skipInterval;
            g.aids.skipTick();
        }
        QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
        for (int i = 0; i < 100; ++i) {
            g.ms += reading::ReadingAids::skipInterval;
            g.aids.skipTick();
        }
        EXPECT_TRUE(g.showing(firstPages[0]));
        QTest::keyRelease(target, Qt::Key_Control);
        // Held alone, it skips.
        QTest::keyPress(target, Qt::Key_Control);
        g.ms += reading::ReadingAids::holdDelay;
        g.aids.skipTick();
        EXPECT_TRUE(g.showing(firstPages[1]));
        QTest::keyRelease(target, Qt::Key_Control);
        EXPECT_FALSE(g.aids.skipping());
    }
}

// While skipping, a transition jumps to its last frame, sound effects and voices are not
// started, and the music goes on.
TEST(Skip, TransitionsEndAtOnceSoundsStayQuietMusicPlays)
{
    QTemporaryDir data;
    ReadingGame g(data.path());
    g.settings.setSkipUnread(true);
    g.newGame();
    g.aids.setSkipping(true);
    g.aids.skipTick(); // the page with the chime and the music
    EXPECT_FALSE(g.window->wavePlayer().playing());
    EXPECT_EQ(g.window->state.seName, "se\\chime.wav");
    EXPECT_EQ(g.window->state.apiResult, 1);
    EXPECT_EQ(g.window->state.bgmName.find("01.mid") != std::string::npos, true);
    EXPECT_TRUE(g.window->state.midiOpen);
    g.aids.skipTick(); // the page with the voice
    EXPECT_TRUE(g.showing(firstPages[2]));
    EXPECT_FALSE(g.window->wavePlayer().playing());
    g.aids.skipTick(); // the page that starts a transition
    ASSERT_NE(g.window->state.transitionKind, 0);
    g.aids.skipTick(); // its last frame, at once
    EXPECT_EQ(g.window->state.transitionKind, 0);
    EXPECT_TRUE(g.showing(firstPages[3]));
    const QImage& stage = g.window->ui.Picture1->canvas();
    EXPECT_EQ(stage, g.window->ui.Master[0]->canvas().copy(0, 0, 640, 480).convertToFormat(
                         stage.format()));
    // Read by hand, the voice plays.
    g.aids.setSkipping(false);
    QTemporaryDir other;
    ReadingGame hand(other.path());
    hand.newGame();
    hand.readOn();
    hand.readOn();
    EXPECT_TRUE(hand.window->wavePlayer().playingOnce());
}

// Every route of the demo skipped from the title to its end leaves the records and the
// state exactly as reading each page by hand does.
TEST(Skip, ThroughTheWholeDemoLeavesWhatReadingByHandLeaves)
{
    auto play = [](ReadingGame& g, std::vector<int> answers, bool skip) {
        g.newGame();
        for (int step = 0; step < 500 && !g.window->state.titleMode; ++step) {
            if (g.choiceShown()) {
                g.answer(answers.front());
                answers.erase(answers.begin());
                continue;
            }
            if (!skip) {
                g.readOn();
                continue;
            }
            if (!g.aids.skipToggled())
                g.aids.setSkipping(true);
            g.ms += reading::ReadingAids::skipInterval;
            g.aids.skipTick();
        }
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(g.window->state.titleMode);
    };
    auto state = [](ReadingGame& g) {
        const EngineState& s = g.window->state;
        std::ostringstream out;
        out << int(s.endingFlagCount) << ' ' << s.savePoint << ' ' << s.bgmName << ' ' << s.seName
            << ' ' << s.apiResult << ' ' << int(s.transitionKind) << ' ' << s.loadingGame << ' '
            << s.titleMode << s.gameMode << s.sceneReplayMode << ' ' << s.choiceLines[0] << ' '
            << s.choiceLines[1] << ' ' << g.window->ui.Timer3->enabled();
        for (long i = 1; i <= 4; ++i)
            out << ' ' << int(s.endingFlags[i]);
        for (long i = 1; i <= 20; ++i)
            out << s.cgSeen[i];
        return out.str();
    };
    auto records = [](ReadingGame& g) {
        std::string all;
        for (const char* name : {"state.dat", "cgmode.dat", "endlist.dat", "save1.dat"})
            all += std::string(name) + ":" + readGameFile(g.folder.path(), name) + "\n";
        return all;
    };
    for (const std::vector<int>& route : {std::vector<int>{0, 1, 1}, {1, 0, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(route));
        QTemporaryDir handData, skipData;
        ReadingGame hand(handData.path());
        ReadingGame skipped(skipData.path());
        skipped.settings.setSkipUnread(true);
        play(hand, route, false);
        play(skipped, route, true);
        EXPECT_EQ(state(skipped), state(hand));
        EXPECT_EQ(records(skipped), records(hand));
        EXPECT_FALSE(skipped.host.programEnded());
    }
}

TEST(AutoRead, WaitsForTheLengthOfThePageAndItsVoice)
{
    // A long page waits longer than a short one; the speed shortens the wait.
    EXPECT_GT(reading::ReadingAids::autoDelay(QStringLiteral("あいうえおかきくけこ\r\n"), 10),
              reading::ReadingAids::autoDelay(QStringLiteral("あい\r\n"), 10));
    EXPECT_GT(reading::ReadingAids::autoDelay(QStringLiteral("あいうえお"), 6),
              reading::ReadingAids::autoDelay(QStringLiteral("あいうえお"), 16));

    QTemporaryDir data;
    ReadingGame g(data.path());
    g.newGame();
    g.readOn(); // the page with the chime
    g.renderSound(2000);
    g.aids.setAutoRead(true);
    const qint64 wait = reading::ReadingAids::autoDelay(g.window->ui.Label1->caption(), 10);
    g.aids.autoTick();
    g.ms += wait - 1;
    g.aids.autoTick();
    EXPECT_TRUE(g.showing(firstPages[1]));
    g.ms += 1;
    g.aids.autoTick();
    ASSERT_TRUE(g.showing(firstPages[2]));
    // The voice of this page plays longer than the page's wait: auto-read waits for it.
    ASSERT_TRUE(g.window->wavePlayer().playingOnce());
    g.aids.autoTick();
    g.ms += 60'000;
    g.aids.autoTick();
    EXPECT_TRUE(g.showing(firstPages[2]));
    g.renderSound(5000);
    ASSERT_FALSE(g.window->wavePlayer().playingOnce());
    g.aids.autoTick();
    EXPECT_TRUE(g.showing(firstPages[3]));
    EXPECT_TRUE(g.aids.autoReading());
}

TEST(AutoRead, StopsAtAChoiceTheEndAndAnyKeyOrClick)
{
    QTemporaryDir data;
    {
        ReadingGame g(data.path());
        g.newGame();
        g.aids.setAutoRead(true);
        for (int i = 0; i < 200 && g.aids.autoReading(); ++i) {
            g.ms += 1000;
            g.renderSound(1000);
            if (g.window->state.transitionKind != 0)
                g.run("Timer1_Timer", &MainWindow::Timer1_Timer);
            g.aids.autoTick();
        }
        EXPECT_TRUE(g.choiceShown());
        EXPECT_FALSE(g.aids.autoReading());
    }
    for (const bool key : {true, false}) {
        ReadingGame g(data.path());
        g.newGame();
        g.aids.setAutoRead(true);
        if (key)
            QTest::keyClick(g.window->ui.Label1, Qt::Key_X);
        else
            QTest::mouseClick(g.window->ui.Label1, Qt::RightButton);
        EXPECT_FALSE(g.aids.autoReading());
        g.ms += 60'000;
        g.aids.autoTick();
        EXPECT_TRUE(g.showing(firstPages[0]));
    }
    // Outside the story it does not start.
    ReadingGame g(data.path());
    g.aids.setAutoRead(true);
    EXPECT_FALSE(g.aids.autoReading());
}

std::vector<std::string> historyLines(const reading::MessageHistory& history)
{
    std::vector<std::string> lines;
    for (const auto& entry : history.entries())
        lines.push_back((entry.answer ? "> " : "") + entry.text.section('\n', 0, 0).toStdString());
    return lines;
}

TEST(History, HoldsThePagesAndAnswersOfThisStory)
{
    QTemporaryDir data;
    ReadingGame g(data.path());
    readToFirstChoice(g);
    g.answer(1);
    std::vector<std::string> expected(std::begin(firstPages), std::end(firstPages));
    expected.push_back("> 図書室へ寄り道する");
    expected.push_back("図書室の棚には、琥珀色の背表紙の本が一冊だけあった。");
    EXPECT_EQ(historyLines(g.aids.history()), expected);
    EXPECT_EQ(g.aids.history().entries().front().text.toStdString(),
              "コハクノモリアカデミーへ、ようこそ。\n"
              "これはプレイヤーを試すために作った、小さなデモのお話です。\n"
              "画面の右下のボタンで、お話を読みすすめてください。");

    // A load begins a new story: it ends on the choice after the save point.
    g.window->runHandler("save1_Click", [&] { g.window->save1_Click(); });
    g.window->runHandler("load1_Click", [&] { g.window->load1_Click(); });
    ASSERT_TRUE(g.choiceShown());
    EXPECT_TRUE(g.aids.history().entries().empty());
    g.answer(0);
    EXPECT_EQ(historyLines(g.aids.history()),
              (std::vector<std::string>{"> このまま教室にのこる",
                                        "夕日のさしこむ教室で、二人は明日の予習をした。"}));
}

TEST(History, OpensOverTheStoryAndClosesBackToTheSamePage)
{
    QTemporaryDir data;
    ReadingGame g(data.path());
    // Not on the title.
    QTest::keyClick(&*g.window, Qt::Key_PageUp);
    EXPECT_FALSE(g.aids.historyOpen());
    g.newGame();
    g.readOn();
    const std::string page = g.message();
    const std::size_t place = g.window->scenario.tell();
    struct Close {
        const char* name;
        std::function<void(ReadingGame&, QWidget* panel)> act;
    };
    const Close closes[] = {
        {"Esc", [](ReadingGame&, QWidget* panel) { QTest::keyClick(panel, Qt::Key_Escape); }},
        // Wherever the focus is, the open history has the keys.
        {"Esc elsewhere",
         [](ReadingGame& g, QWidget*) { QTest::keyClick(g.window->ui.Label1, Qt::Key_Escape); }},
        {"a right click",
         [](ReadingGame&, QWidget* panel) {
             QTest::mouseClick(static_cast<QPlainTextEdit*>(panel)->viewport(), Qt::RightButton);
         }},
        {"the wheel towards the player at the end",
         [](ReadingGame&, QWidget* panel) {
             auto* text = static_cast<QPlainTextEdit*>(panel);
             QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(text->viewport(), &wheel);
         }},
        {"the menu item", [](ReadingGame& g, QWidget*) { g.aids.closeHistory(); }},
    };
    for (const Close& close : closes) {
        SCOPED_TRACE(close.name);
        // Page Up opens it; Enter and a click on the read-on button's place do nothing.
        QTest::keyClick(g.window->ui.Label1, Qt::Key_PageUp);
        ASSERT_TRUE(g.aids.historyOpen());
        QWidget* panel = g.window->findChild<reading::HistoryPanel*>();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(static_cast<QPlainTextEdit*>(panel)->toPlainText().endsWith(
            QString::fromStdString(page).replace("\r\n", "\n").trimmed()));
        QTest::keyClick(panel, Qt::Key_Return);
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(600, 560));
        close.act(g, panel);
        EXPECT_FALSE(g.aids.historyOpen());
        EXPECT_EQ(g.message(), page);
        EXPECT_EQ(g.window->scenario.tell(), place);
    }
    // The wheel turned away from the player opens it too; a new story closes it.
    QWheelEvent away(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.window->ui.Label1, &away);
    EXPECT_TRUE(g.aids.historyOpen());
    g.run("NewGame_Click", &MainWindow::NewGame_Click);
    EXPECT_FALSE(g.aids.historyOpen());
}

TEST(History, ScrollsWithTheKeysAndTheWheel)
{
    QWidget client;
    client.resize(662, 601);
    reading::HistoryPanel panel(&client, QFont());
    reading::MessageHistory history;
    for (int i = 0; i < 60; ++i)
        history.addPage(QStringLiteral("page %1\r\nline two\r\n").arg(i));
    client.show();
    panel.open(history);
    QScrollBar* bar = panel.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    QSignalSpy closing(&panel, &reading::HistoryPanel::closeAsked);
    // Each key moves the view by a line, a page, or to an end.
    const struct {
        int key;
        int lines; // the move expected, in lines; 0 for an end
        bool towardsEnd;
    } keys[] = {{Qt::Key_Home, 0, false},   {Qt::Key_Down, 1, true}, {Qt::Key_PageDown, 10, true},
                {Qt::Key_Up, 1, false},     {Qt::Key_End, 0, true},  {Qt::Key_PageUp, 10, false}};
    for (const auto& k : keys) {
        const int before = bar->value();
        QTest::keyClick(&panel, Qt::Key(k.key));
        const int moved = k.towardsEnd ? bar->value() - before : before - bar->value();
        if (k.lines == 0)
            EXPECT_EQ(bar->value(), k.towardsEnd ? bar->maximum() : 0) << k.key;
        else if (k.lines == 1)
            EXPECT_EQ(moved, bar->singleStep()) << k.key;
        else
            EXPECT_GE(moved, k.lines) << k.key;
    }
    // The wheel towards the player scrolls on, and asks to close only at the end.
    QWheelEvent towards(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel.viewport(), &towards);
    EXPECT_GT(bar->value(), bar->maximum() - bar->pageStep());
    EXPECT_EQ(closing.count(), 0);
    bar->setValue(bar->maximum());
    QApplication::sendEvent(panel.viewport(), &towards);
    EXPECT_EQ(closing.count(), 1);
}

TEST(History, KeepsTheLastThousandPages)
{
    reading::MessageHistory history;
    for (int i = 0; i < 1005; ++i) {
        history.addPage(QStringLiteral("page %1\r\n").arg(i));
        history.addAnswer(QStringLiteral("answer %1").arg(i));
    }
    history.addPage(QString()); // a stop without new text adds nothing
    EXPECT_EQ(history.pages(), reading::MessageHistory::keptPages);
    EXPECT_EQ(history.entries().front().text, QStringLiteral("page 5"));
    EXPECT_EQ(history.entries().back().text, QStringLiteral("answer 1004"));
}

// A file without the header counts as nothing read; in one with it, a damaged line loses
// only itself. Either way the next write holds what was read.
TEST(ReadPages, AFileThatIsMissingEmptyOrDamagedKeepsWhatCanBeReadAndIsRewrittenWhole)
{
    const std::set<PageKey> two = {{10, 0x0123456789abcdefu}, {2048, 42}};
    EXPECT_EQ(reading::ReadPages::parse(reading::ReadPages::format(two)), two);
    const std::string good = reading::ReadPages::format(two);
    const std::string damagedLast = good.substr(0, good.size() - 3);
    const std::pair<std::string, std::set<PageKey>> cases[] = {
        {std::string(), {}},
        {std::string("vnplayer read pages 2\n"), {}},
        {good + "12 34\n", two},
        {good + "x12 0000000000000001\n", two},
        {good + "12 000000000000000g\n", two},
        {good + "-1 0000000000000001\n", two},
        {damagedLast, {{10, 0x0123456789abcdefu}}},
    };
    for (const auto& [content, kept] : cases) {
        SCOPED_TRACE(content);
        QTemporaryDir data;
        const fs::path file = fs::path(data.path().toStdString()) / "pages.txt";
        writeGameFile(data.path(), "pages.txt", content);
        testing::internal::CaptureStderr();
        {
            reading::ReadPages pages(file);
            EXPECT_EQ(pages.size(), kept.size());
            EXPECT_TRUE(pages.mark({7, 7}));
            EXPECT_FALSE(pages.mark({7, 7}));
        }
        testing::internal::GetCapturedStderr();
        std::set<PageKey> written = kept;
        written.insert({7, 7});
        EXPECT_EQ(readGameFile(data.path(), "pages.txt"), reading::ReadPages::format(written));
    }
}

TEST(ReadPages, AFolderThatCannotBeWrittenIsReportedOnceAndTheRunGoesOn)
{
    QTemporaryDir data;
    writeGameFile(data.path(), "blocked", "a file where the folder should be");
    const fs::path file = fs::path(data.path().toStdString()) / "blocked" / "pages.txt";
    testing::internal::CaptureStderr();
    {
        reading::ReadPages pages(file);
        pages.mark({1, 1});
        pages.save();
        pages.mark({2, 2});
        pages.save();
        EXPECT_TRUE(pages.contains({1, 1}));
        EXPECT_TRUE(pages.contains({2, 2}));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("pages.txt"), std::string::npos) << said;
    EXPECT_EQ(said.find("vnplayer:"), said.rfind("vnplayer:")) << said;
}

TEST(ReadingSettings, AreRememberedAndShownInTheMenu)
{
    QTemporaryDir data;
    {
        ReadingGame g(data.path());
        QMenu* menu = g.view.menu();
        QAction* unread = nullptr;
        QAction* fast = nullptr;
        for (QAction* item : menu->actions()) {
            if (item->text() == QStringLiteral("未読もスキップ"))
                unread = item;
            if (item->menu() && item->text() == QStringLiteral("オートの速さ"))
                fast = item->menu()->actions().at(2);
        }
        ASSERT_TRUE(unread && fast);
        // The menu shows the settings as they stand when it opens.
        g.settings.setSkipUnread(false);
        emit menu->aboutToShow();
        EXPECT_FALSE(unread->isChecked());
        EXPECT_FALSE(fast->isChecked());
        unread->trigger();
        fast->trigger();
        EXPECT_TRUE(fast->isChecked());
    }
    desktop::Settings settings;
    EXPECT_TRUE(settings.skipUnread());
    EXPECT_EQ(settings.autoReadSpeed(), 16);
}

} // namespace
