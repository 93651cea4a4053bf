#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "access/accessible_widgets.h"
#include "desktop/settings.h"
#include "platform/mci/mci_service.h"
#include "platform/sound/wave_player.h"
#include "reading/reading_aids.h"
#include "rewind/rewind.h"
#include "rewind/slot_details.h"
#include "support/demo_game.h"
#include "view/player_view.h"

// Going back a page and continuing where the story stopped put the screen back exactly as a
// play straight to it shows it: the same text, widgets, stage pixels, music set-up, looping
// sound, engine state and reading position; and reading on from there goes as it went.

namespace {

namespace fs = std::filesystem;
using rewinding::Rewind;

// The demo with the reading aids and going back around it; `places` keeps the place to
// continue from, and outlives the game (a second game on it is the next start).
struct RewindGame : DemoGame {
    explicit RewindGame(const fs::path& places)
        : view(*window, settings, {}),
          aids(*window, settings, view, {places / "read.txt", true}),
          rewinder(*window, view.menu(), {places, "demo-0123456789abcdef", false})
    {
        start();
    }

    desktop::Settings settings;
    view::PlayerView view;
    reading::ReadingAids aids;
    Rewind rewinder;
};

// Everything a screen shows and holds, taken once its transition has ended.
struct Seen {
    QString message, answer0, answer1;
    std::array<bool, 7> hidden{}, enabled{};
    QImage stage;
    std::vector<std::string> music;
    bool looping = false;
    std::size_t loopLength = 0;
    rewinding::StoryFields fields;
    std::size_t position = 0;
    std::size_t screen = 0;

    static Seen of(RewindGame& g)
    {
        g.endTransition();
        MainWindow& w = *g.window;
        Seen s;
        s.message = w.ui.Label1->caption();
        s.answer0 = w.ui.lblSel[0]->caption();
        s.answer1 = w.ui.lblSel[1]->caption();
        const QWidget* widgets[] = {w.ui.Label1,    w.ui.txtTell,   w.ui.imgAhead, w.ui.imgSel[0],
                                    w.ui.imgSel[1], w.ui.lblSel[0], w.ui.lblSel[1]};
        for (std::size_t i = 0; i < 7; ++i) {
            s.hidden[i] = widgets[i]->isHidden();
            s.enabled[i] = widgets[i]->isEnabled();
        }
        s.stage = w.ui.Picture1->canvas().copy();
        // The music as set up: the commands from the last open of MIDI1 on, unless closed since.
        for (const auto& entry : w.mci().log()) {
            if (entry.command.rfind("Open ", 0) == 0)
                s.music.clear();
            const bool music = entry.command.find("MIDI1") != std::string::npos;
            if (!music || entry.command.rfind("Status MIDI1 mode", 0) == 0)
                continue;
            std::string command = entry.command;
            const std::string root = w.gameFolder().root().string();
            if (const std::size_t at = command.find(root); at != std::string::npos)
                command.replace(at, root.size(), "GAME");
            s.music.push_back(command);
            if (entry.command == "Close MIDI1")
                s.music.clear();
        }
        s.looping = w.wavePlayer().playing() && !w.wavePlayer().playingOnce();
        s.loopLength = s.looping ? w.wavePlayer().lengthFrames() : 0;
        rewinding::eachStoryField(s.fields, w.state, [](const char*, auto& to, const auto& from) { to = from; });
        s.position = w.scenario.tell();
        s.screen = w.storyWatch.screen();
        return s;
    }
};

void expectSame(const Seen& got, const Seen& wanted)
{
    EXPECT_EQ(got.message.toStdString(), wanted.message.toStdString());
    EXPECT_EQ(got.answer0, wanted.answer0);
    EXPECT_EQ(got.answer1, wanted.answer1);
    EXPECT_EQ(got.hidden, wanted.hidden) << "which widgets are hidden";
    EXPECT_EQ(got.enabled, wanted.enabled) << "which widgets are enabled";
    EXPECT_TRUE(got.stage == wanted.stage) << "the stage's pixels";
    EXPECT_EQ(got.music, wanted.music) << "the music's set-up";
    EXPECT_EQ(got.looping, wanted.looping) << "a sound loops";
    EXPECT_EQ(got.loopLength, wanted.loopLength) << "the sound that loops";
    EXPECT_TRUE(got.fields == wanted.fields) << "the engine state";
    EXPECT_EQ(got.position, wanted.position) << "where the scenario reads on";
    EXPECT_EQ(got.screen, wanted.screen);
}

// Reads a route from a new game to the end, taking each screen.
std::vector<Seen> playStraight(const fs::path& places, const std::vector<int>& route)
{
    RewindGame g(places);
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    std::vector<Seen> screens;
    std::size_t answered = 0;
    while (g.inStory() && screens.size() < 100) {
        screens.push_back(Seen::of(g));
        g.next(route, answered);
    }
    return screens;
}

// Plays the route up to its screen `count` (1-based).
void playTo(RewindGame& g, const std::vector<int>& route, std::size_t count, std::size_t& answered)
{
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    for (std::size_t i = 1; i < count; ++i)
        g.next(route, answered);
}

std::size_t answersBefore(const std::vector<Seen>& screens, std::size_t count)
{
    std::size_t answers = 0;
    for (std::size_t i = 0; i + 1 < count; ++i)
        answers += screens[i].hidden[0] && !screens[i].hidden[3] ? 1 : 0;
    return answers;
}

const std::vector<std::vector<int>> routes = {{0, 0, 0}, {1, 1, 1}, {0, 1, 0}};

} // namespace

// From every screen of three routes (pictures, transitions, music started once and
// looping, a looping sound, choices taken each way, a label jump, movies), one screen back,
// and reading on again from there.
TEST(Rewind, OneScreenBackIsTheScreenBeforeAndReadingOnGoesAsItWent)
{
    for (const std::vector<int>& route : routes) {
        QTemporaryDir data;
        const fs::path places(data.path().toStdString());
        const std::vector<Seen> straight = playStraight(places / "straight", route);
        ASSERT_GT(straight.size(), 10u);
        int wentBack = 0;
        for (std::size_t count = 2; count <= straight.size(); ++count) {
            SCOPED_TRACE(testing::Message() << "route " << route[0] << route[1] << route[2]
                                            << ", back from screen " << count);
            RewindGame g(places / std::to_string(count));
            std::size_t answered = 0;
            playTo(g, route, count, answered);
            ASSERT_EQ(g.window->storyWatch.screen(), count);
            if (!g.rewinder.canGoBack()) {
                // Only a wall stops it: a movie on the stage on the screen before.
                const auto& kept = g.rewinder.screens();
                ASSERT_GE(kept.size(), 2u);
                EXPECT_FALSE(kept[kept.size() - 2].wall.empty());
                continue;
            }
            g.rewinder.goBack();
            ++wentBack;
            expectSame(Seen::of(g), straight[count - 2]);
            answered = answersBefore(straight, count - 1);
            g.next(route, answered);
            expectSame(Seen::of(g), straight[count - 1]);
        }
        EXPECT_GT(wentBack, 10);
    }
}

// From the end of a route back to the start, screen by screen: each as the straight play
// showed it, up to the first screen or the screen after a wall; further back does nothing.
TEST(Rewind, BackAllTheWayStopsAtTheStartOrAfterAWall)
{
    QTemporaryDir data;
    const fs::path places(data.path().toStdString());
    const std::vector<int> route = {0, 0, 0};
    const std::vector<Seen> straight = playStraight(places / "straight", route);
    RewindGame g(places / "back");
    std::size_t answered = 0;
    const std::size_t last = straight.size();
    playTo(g, route, last, answered);
    std::size_t at = last;
    while (g.rewinder.canGoBack()) {
        g.rewinder.goBack();
        --at;
        SCOPED_TRACE(testing::Message() << "screen " << at);
        expectSame(Seen::of(g), straight[at - 1]);
    }
    const Seen stopped = Seen::of(g);
    g.rewinder.goBack();
    EXPECT_EQ(Seen::of(g).position, stopped.position);
    EXPECT_LT(at, last - 3);
    // The screen stopped at is the first, or the one after a movie.
    const auto& kept = g.rewinder.screens();
    EXPECT_TRUE(at == 1 || (kept.size() >= 2 && !kept[kept.size() - 2].wall.empty()));

    // At the first page of a story there is nothing to go back to.
    RewindGame first(places / "first");
    first.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    const Seen start = Seen::of(first);
    EXPECT_FALSE(first.rewinder.canGoBack());
    first.rewinder.goBack();
    expectSame(Seen::of(first), start);
}

// Going back stops a running transition, skipping and auto-read first, and takes the
// message history back; Enter in the history goes back to the page at its foot.
TEST(Rewind, StopsTransitionSkipAndAutoAndFollowsTheHistory)
{
    QTemporaryDir data;
    const fs::path places(data.path().toStdString());
    const std::vector<int> route = {0, 0, 0};
    const std::vector<Seen> straight = playStraight(places / "straight", route);
    // Screen 4 starts a transition (".a 1").
    RewindGame g(places / "g");
    std::size_t answered = 0;
    playTo(g, route, 4, answered);
    ASSERT_NE(g.window->state.transitionKind, 0);
    g.aids.setAutoRead(true);
    g.rewinder.goBack();
    EXPECT_EQ(g.window->state.transitionKind, 0);
    EXPECT_FALSE(g.aids.autoReading());
    expectSame(Seen::of(g), straight[2]);
    EXPECT_EQ(g.aids.history().pages(), 3u);
    g.aids.setSkipping(true);
    QAction* back = nullptr;
    for (QAction* item : g.view.menu()->actions())
        back = item->text() == QStringLiteral("一つ前に戻る") ? item : back;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::Key_Backspace));
    back->trigger();
    EXPECT_FALSE(g.aids.skipping());
    expectSame(Seen::of(g), straight[1]);
    EXPECT_EQ(g.aids.history().pages(), 2u);

    // The history: Enter on the newest page is no way back; a double click on the first is.
    g.aids.openHistory();
    auto* panel = g.window->findChild<reading::HistoryPanel*>();
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_TRUE(g.aids.historyOpen());
    QTest::mouseDClick(panel->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_FALSE(g.aids.historyOpen());
    expectSame(Seen::of(g), straight[0]);
}

// The place to continue from, after the window was closed on each screen of a route: the
// next start continues there as the straight play showed it, and reads on as it went.
TEST(Rewind, ContinueAfterClosingOnAScreen)
{
    QTemporaryDir data;
    const fs::path places(data.path().toStdString());
    const std::vector<int> route = {1, 0, 1};
    const std::vector<Seen> straight = playStraight(places / "straight", route);
    int continued = 0;
    for (std::size_t count = 1; count <= straight.size(); ++count) {
        SCOPED_TRACE(testing::Message() << "closed on screen " << count);
        const fs::path here = places / std::to_string(count);
        std::optional<std::size_t> keptScreen;
        {
            auto first = std::make_unique<RewindGame>(here);
            std::size_t answered = 0;
            playTo(*first, route, count, answered);
            if (first->rewinder.place())
                keptScreen = first->rewinder.place()->screen;
            first->window->close();
        }
        RewindGame next(here);
        if (!keptScreen) {
            EXPECT_FALSE(next.rewinder.canContinue());
            continue;
        }
        ASSERT_TRUE(next.rewinder.canContinue());
        next.rewinder.continueStory();
        EXPECT_TRUE(next.host.boxes.empty());
        expectSame(Seen::of(next), straight[*keptScreen - 1]);
        if (*keptScreen < straight.size()) {
            std::size_t answered = answersBefore(straight, *keptScreen);
            next.next(route, answered);
            expectSame(Seen::of(next), straight[*keptScreen]);
        }
        ++continued;
    }
    EXPECT_GT(continued, 10);
}

// A place file that is damaged, of another game, or kept under another scenario is never
// a wrong page: it is ignored (said once), not offered, or refused with a box saying why.
TEST(Rewind, DamagedForeignOrOutdatedPlacesAreNeverAWrongPage)
{
    QTemporaryDir data;
    const fs::path places(data.path().toStdString());
    {
        RewindGame g(places);
        std::size_t answered = 0;
        playTo(g, {0, 0, 0}, 3, answered);
    }
    const std::string kept = readGameFile(QString::fromStdString(places.string()), "demo-0123456789abcdef.txt");
    ASSERT_FALSE(kept.empty());
    struct Case {
        const char* name;
        std::string content;
    };
    std::string otherKey = kept;
    otherKey.replace(otherKey.find("demo-0123"), 9, "else-0123");
    std::string badOffset = kept;
    badOffset.replace(badOffset.find("\noffset "), 8, "\noffset 1");
    const Case cases[] = {
        {"cut short", kept.substr(0, kept.size() / 2)},
        {"not a place", "hello\n"},
        {"empty", ""},
        {"another game's key", otherKey},
        {"an offset inside a line", badOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeGameFile(QString::fromStdString(places.string()), "demo-0123456789abcdef.txt", c.content);
        RewindGame g(places);
        g.rewinder.continueStory();
        EXPECT_FALSE(g.window->storyWatch.storyRunning());
        EXPECT_TRUE(g.window->state.titleMode);
    }
    // Kept under an older scenario of the same game: offered, and refused with the reason.
    fs::remove(places / "demo-0123456789abcdef.txt");
    writeGameFile(QString::fromStdString(places.string()), "demo-fedcba9876543210.txt", kept);
    RewindGame g(places);
    EXPECT_TRUE(g.rewinder.canContinue());
    g.rewinder.continueStory();
    ASSERT_EQ(g.host.boxes.size(), 1u);
    EXPECT_TRUE(g.host.boxes[0].text.contains(QStringLiteral("datafile")));
    EXPECT_FALSE(g.window->storyWatch.storyRunning());
}

// Each save keeps its date and time, its page's first line and a picture of the stage,
// beside the slot and not in the game folder; a slot file changed outside or gone shows none.
TEST(SlotDetails, SavedHereChangedOutsideOrMissing)
{
    QTemporaryDir data;
    const fs::path places(data.path().toStdString());
    RewindGame g(places);
    const fs::path detailsFolder = places / "saves";
    rewinding::SlotDetails details(*g.window, g.settings, g.view.menu(), detailsFolder,
                                   [] { return QDateTime(QDate(2026, 12, 14), QTime(3, 50, 7)); });
    const QStringList before = QDir(g.folder.path()).entryList(QDir::Files);
    std::size_t answered = 0;
    playTo(g, {0, 0, 0}, 2, answered);
    g.window->ui.save2->trigger();
    g.window->ui.save3->trigger();
    const QString line = QStringLiteral("森の奥に、琥珀色の窓がならぶ古い校舎があった。");
    EXPECT_EQ(details.description(2), QStringLiteral("2026-12-14 03:50 ") + line);
    EXPECT_TRUE(details.toolTip(2).contains(QStringLiteral("data:image/png;base64,")));
    ASSERT_TRUE(details.details(2));
    EXPECT_EQ(details.details(2)->thumbnail.size(), QSize(160, 120));
    EXPECT_EQ(details.description(1), QString()) << "never saved here";
    // Only the slot files the game writes are new in the game folder.
    QStringList after = QDir(g.folder.path()).entryList(QDir::Files);
    after.removeAll(QStringLiteral("save2.dat"));
    after.removeAll(QStringLiteral("save3.dat"));
    EXPECT_EQ(after, before);

    // A screen reader hears them as the ロード menu's items' descriptions, and as the load
    // screen's buttons' (on the load screen only).
    a11y::installAccessibleWidgets();
    a11y::describeWindow(g.window.get());
    a11y::setDescriber([&details](const QObject* object) { return details.describe(object); });
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(g.window->ui.load2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("ロード２"));
    EXPECT_EQ(item->text(QAccessible::Description), details.description(2));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(g.window->ui.load1)->text(QAccessible::Description),
              QString());
    EXPECT_EQ(item->parent()->indexOfChild(item), 1) << "the second item of its menu";
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(g.window->ui.LoadGameImage);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Description), QString()) << "not on the load screen";

    writeGameFile(g.folder.path(), "save2.dat", " 7 \r\n");
    EXPECT_EQ(details.description(2), QString()) << "changed outside";
    fs::remove(fs::path(g.folder.path().toStdString()) / "save3.dat");
    EXPECT_EQ(details.description(3), QString()) << "missing";
    g.window->ui.save2->trigger();
    EXPECT_FALSE(details.description(2).isEmpty()) << "saved here again";
    EXPECT_EQ(details.describe(g.window->ui.LoadGameImage), QString()) << "not on the load screen";
    g.window->state.loadScreenMode = true;
    EXPECT_EQ(details.describe(g.window->ui.LoadGameImage), details.description(2));
    EXPECT_EQ(button->text(QAccessible::Description), details.description(2));
    g.window->state.loadScreenMode = false;

    // The item's press is its click: the load, only while the item is enabled.
    g.window->ui.load2->setEnabled(false);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_FALSE(g.window->ui.Label1->isHidden()) << "disabled: the page stays";
    g.window->ui.load2->setEnabled(true);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_TRUE(g.window->ui.Label1->isHidden()) << "loaded: the first choice is shown";
    a11y::setDescriber(nullptr);
    a11y::describeWindow(nullptr);
}

// With ロード時に画面と音楽を戻す on, a load from a slot whose details are current brings
// back the save's picture, music and looping sound where the load leaves the loading
// picture and silence; off, or with the slot changed outside, the load is the game's own.
TEST(SlotDetails, LoadAsSavedBringsBackThePictureAndTheSound)
{
    QTemporaryDir data;
    const fs::path places(data.path().toStdString());
    RewindGame g(places);
    rewinding::SlotDetails details(*g.window, g.settings, g.view.menu(), places / "saves");
    QAction* asSaved = nullptr;
    for (QAction* item : g.view.menu()->actions()) {
        if (item->text() == QStringLiteral("ロード時に画面と音楽を戻す"))
            asSaved = item;
    }
    ASSERT_NE(asSaved, nullptr);
    EXPECT_FALSE(asSaved->isChecked()) << "off unless turned on";
    // Saved on the rain's first page, after the first choice: picture 004, the first piece,
    // the rain looping; a load reads on to the first choice.
    std::size_t answered = 0;
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    while (g.inStory() && !g.window->ui.Label1->caption().startsWith(QStringLiteral("いつのまにか")))
        g.next({0, 0, 0}, answered);
    const Seen atSave = Seen::of(g);
    ASSERT_TRUE(atSave.looping);
    ASSERT_FALSE(atSave.music.empty());
    g.window->ui.save1->trigger();
    const std::string slotBytes = rewinding::fileBytes(fs::path(g.folder.path().toStdString()) / "save1.dat").value();

    struct Case {
        const char* name;
        bool on;
        std::string slot;
        bool asSaved;
    };
    const Case cases[] = {
        {"off", false, slotBytes, false},
        {"on", true, slotBytes, true},
        {"on, the slot changed outside", true, "1\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asSaved->setChecked(c.on);
        writeGameFile(g.folder.path(), "save1.dat", c.slot);
        g.window->ui.load1->trigger();
        const Seen loaded = Seen::of(g);
        EXPECT_EQ(loaded.answer0, QStringLiteral("このまま教室にのこる"));
        EXPECT_EQ(loaded.stage == atSave.stage, c.asSaved) << "the save's picture";
        EXPECT_EQ(loaded.music == atSave.music, c.asSaved) << "the save's music";
        EXPECT_EQ(loaded.looping, c.asSaved) << "the save's looping sound";
        ASSERT_TRUE(g.rewinder.place());
        EXPECT_EQ(g.rewinder.place()->setup.picture,
                  c.asSaved ? g.window->storyWatch.setup().picture : std::string(MainWindow::loadingPicture))
            << "the place is the screen as it is now";
    }
    EXPECT_TRUE(g.settings.loadAsSaved()) << "remembered";
    asSaved->setChecked(false);
}
