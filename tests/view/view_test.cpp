#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>
#include <fstream>
#include <gtest/gtest.h>

#include "desktop/command_line.h"
#include "desktop/settings.h"
#include "stage/stage_fixture.h"
#include "support/front_end_game.h"
#include "platform/input/game_controllers.h"
#include "view/player_view.h"
#include "view/reader_input.h"
#include "view/scaled_display.h"

// The window shown at a zoom or full screen, and the keys, the wheel and click-anywhere
// reading, around a game that is played exactly as at 1×.

namespace {

// The client's place of the stage's pixels: the picture box at (8, 8) and its border.
const QPoint stageAt(10, 10);

struct Viewed {
    explicit Viewed(ScenarioWindow& game, view::ViewOptions options = {})
        : game(game), view(*game, settings, options)
    {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&*game.window));
    }
    ~Viewed() { game->hide(); }

    view::ScaledDisplay& display() { return view.display(); }
    QWidget* shown() { return display().shownArea(); }
    // The area the client is drawn in: the view's viewport, or the client itself.
    QWidget* surface()
    {
        auto* graphics = qobject_cast<QGraphicsView*>(shown());
        return graphics ? graphics->viewport() : shown();
    }
    // What the screen shows of the stage, as 1× pixels would be at the current zoom.
    QImage stageShown()
    {
        const int n = int(display().scale());
        const QImage all = shown()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(QRect(stageAt * n, QSize(640, 480) * n));
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&*game.window, Qt::Key(code), modifiers);
    }
    // Where a client position lands in the window at the current zoom: the events go to
    // the window as the desktop sends them, which finds the widget under the point.
    QPoint onWindow(QPoint client)
    {
        const double n = display().scale();
        const QPoint shownAt = surface()->mapTo(&*game.window, QPoint(0, 0));
        const QPointF offset = full() ? centredOffset() : QPointF();
        return shownAt + QPoint(int((client.x() + 0.5) * n + offset.x()),
                                int((client.y() + 0.5) * n + offset.y()));
    }
    bool full() { return display().fullScreen(); }
    QPointF centredOffset()
    {
        const double n = display().scale();
        return QPointF((surface()->width() - 662 * n) / 2, (surface()->height() - 601 * n) / 2);
    }
    void clickAt(QPoint client)
    {
        QTest::mouseClick(game->windowHandle(), Qt::LeftButton, {}, onWindow(client));
    }
    void moveTo(QPoint client) { QTest::mouseMove(game->windowHandle(), onWindow(client)); }

    ScenarioWindow& game;
    desktop::Settings settings;
    view::PlayerView view;
};

QImage nearestScaled(const QImage& picture, int n)
{
    return picture.scaled(picture.size() * n, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// A story picture, then a transition from picture 5 to 6 with a page under it.
struct PictureGame : ScenarioWindow {
    PictureGame() : ScenarioWindow(".c 1\r\nfirst\r\n.\r\n.d 5\r\nduring\r\n.\r\n")
    {
        for (int n : {1, 5, 6})
            writeStoryPicture(folder.path(), n);
        writeGameFile(folder.path(), "cgmode.dat", cgRecords(10, {}));
        window->state.cgCount = 10;
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            window->runHandler("Timer1_Timer", [this] { window->Timer1_Timer(); });
    }
};

TEST(View, AtTwoAndThreeTimesTheStageIsTheOneTimesStageInBlocks)
{
    for (int zoom : {2, 3}) {
        SCOPED_TRACE(zoom);
        PictureGame game;
        Viewed v(game, {zoom, false, false});
        ASSERT_EQ(v.display().scale(), zoom);
        game.newGame();
        QCoreApplication::processEvents();
        EXPECT_EQ(v.stageShown(), nearestScaled(game->ui.Picture1->canvas(), zoom)) << "picture";
        // The text is drawn anew at the zoomed size, not enlarged from 1×.
        platform::ui::Label* label = game->ui.Label1;
        QImage once(label->size(), QImage::Format_RGB32);
        label->render(&once);
        const QImage labelShown = v.shown()->grab().toImage().convertToFormat(QImage::Format_RGB32)
                                      .copy(QRect(label->pos() * zoom, label->size() * zoom));
        EXPECT_NE(labelShown, nearestScaled(once, zoom)) << "text";
        game.click();
        game.ticks(20);
        QCoreApplication::processEvents();
        EXPECT_EQ(v.stageShown(), nearestScaled(game->ui.Picture1->canvas(), zoom))
            << "transition frame";
        // The window holds the client at that size under the menu bar, which keeps its own.
        EXPECT_EQ(v.shown()->size(), QSize(662, 601) * zoom);
        EXPECT_EQ(game->menuBar()->height(), game->menuBar()->sizeHint().height());
    }
}

TEST(View, AtOneTimesTheWindowIsTheGamesOwn)
{
    PictureGame game;
    Viewed v(game);
    EXPECT_EQ(v.shown(), game->ui.Picture1->parentWidget());
    EXPECT_EQ(game->centralWidget(), game->ui.Picture1->parentWidget());
    EXPECT_EQ(game->centralWidget()->size(), QSize(662, 601));
    // Back from a zoom, the same.
    v.display().setZoom(3);
    v.display().setZoom(1);
    EXPECT_EQ(game->centralWidget(), game->ui.Picture1->parentWidget());
    game.newGame();
    EXPECT_EQ(game->centralWidget()->grab().toImage().copy(QRect(stageAt, QSize(640, 480)))
                  .convertToFormat(QImage::Format_RGB32),
              game->ui.Picture1->canvas());
}

// Clicks at zoomed positions reach the widget, and the stage position, they reach at 1×.
TEST(View, ClicksLandWhereTheyWouldAtOneTimes)
{
    struct Case {
        const char* what;
        QPoint at; // client position
        const char* handler;
    };
    const Case cases[] = {
        {"the read-on button", {616, 568}, "imgAhead_Click"},
        {"the first answer's label", {300, 520}, "lblSel_Click"},
        {"the second answer's icon", {640, 568}, "imgSel_Click"},
    };
    for (int zoom : {1, 2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(zoom));
            ScenarioWindow game("q\r\n.\r\n.s\r\nSkip\r\nyes\r\nSkip\r\nno\r\n-\r\nafter\r\n.\r\n");
            Viewed v(game, {zoom, false, false});
            game.newGame();
            if (std::string(c.handler) != "imgAhead_Click")
                game.click(); // to the choice
            std::vector<std::string> entered;
            game->handlerEntered = [&](const char* name) { entered.emplace_back(name); };
            v.clickAt(c.at);
            EXPECT_NE(std::find(entered.begin(), entered.end(), c.handler), entered.end());
        }
    }
}

// The game's own pointer over the read-on button shows at a zoom as at 1×.
TEST(View, TheCursorShapesFollowTheWidgetsAtAZoom)
{
    ScenarioWindow game("one\r\n.\r\ntwo\r\n.\r\n");
    Viewed v(game, {3, false, false});
    game.newGame();
    for (int x : {606, 608, 610, 612})
        v.moveTo({x, 568});
    EXPECT_EQ(game->ui.imgAhead->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(v.surface()->cursor().shape(), Qt::BitmapCursor);
    v.moveTo({300, 200});
    EXPECT_NE(v.surface()->cursor().shape(), Qt::BitmapCursor);
}

TEST(View, TheGalleryPointerIsInStagePixelsAtEveryZoom)
{
    for (int zoom : {1, 3}) {
        SCOPED_TRACE(zoom);
        FrontEndWindow game("x\r\n", "4\r\n1\r\n0\r\n0\r\n0\r\n");
        writeFlatPicture(game.folder.path(), "data/smallsize/nothing.jpg", QSize(160, 120));
        writeGameFile(game.folder.path(), "cgmode.dat", cgRecords(16, {}));
        game.startAndOpen();
        Viewed v(game, {zoom, false, false});
        game.run("CGImage_Click", &MainWindow::CGImage_Click);
        ASSERT_TRUE(game->state.cgGalleryMode);
        v.moveTo(stageAt + QPoint(170, 250));
        EXPECT_EQ(game->state.mouseX, 170);
        EXPECT_EQ(game->state.mouseY, 250);
        EXPECT_EQ(game->ui.Shape1->pos(), QPoint(160, 240));
    }
}

// Keys and the wheel do what a click on the button they stand for would do there, and
// nothing where that button is not shown.
TEST(View, KeysAndTheWheelPressTheButtonsTheyStandFor)
{
    struct Case {
        const char* what;
        std::function<void(Viewed&)> input;
        bool readsOn;
    };
    const Case cases[] = {
        {"Enter", [](Viewed& v) { v.key(Qt::Key_Return); }, true},
        {"Space", [](Viewed& v) { v.key(Qt::Key_Space); }, true},
        {"Page Down", [](Viewed& v) { v.key(Qt::Key_PageDown); }, true},
        {"Down", [](Viewed& v) { v.key(Qt::Key_Down); }, true},
        {"the wheel towards the player",
         [](Viewed& v) {
             QWheelEvent wheel(QPointF(300, 300), QPointF(300, 300), {}, QPoint(0, -120),
                               Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(v.game->ui.Label1, &wheel);
         },
         true},
        {"the wheel away",
         [](Viewed& v) {
             QWheelEvent wheel(QPointF(300, 300), QPointF(300, 300), {}, QPoint(0, 120),
                               Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(v.game->ui.Label1, &wheel);
         },
         false},
        {"a click on the stage", [](Viewed& v) { v.clickAt({300, 200}); }, true},
        {"a click on the message", [](Viewed& v) { v.clickAt({300, 560}); }, true},
        {"Ctrl+Enter", [](Viewed& v) { v.key(Qt::Key_Return, Qt::ControlModifier); }, false},
        {"a letter", [](Viewed& v) { v.key(Qt::Key_A); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioWindow game("one\r\n.\r\ntwo\r\n.\r\n");
        Viewed v(game);
        game.newGame();
        c.input(v);
        EXPECT_EQ(game.message(), c.readsOn ? "two\r\n" : "one\r\n");
    }
}

TEST(View, ReadOnInputDoesNothingWhereTheButtonIsNotThere)
{
    // During a transition the read-on button is disabled; at the title it is hidden; with
    // click-anywhere turned off the stage takes no click.
    PictureGame game;
    Viewed v(game);
    game.newGame();
    game.click(); // the transition starts, "during" is shown
    ASSERT_FALSE(game->ui.imgAhead->isEnabled());
    std::vector<std::string> entered;
    game->handlerEntered = [&](const char* name) { entered.emplace_back(name); };
    v.key(Qt::Key_Return);
    v.clickAt({300, 200});
    EXPECT_TRUE(std::count(entered.begin(), entered.end(), "imgAhead_Click") == 0);

    ScenarioWindow off("one\r\n.\r\ntwo\r\n.\r\n");
    Viewed w(off);
    w.view.input().setClickToReadOn(false);
    off.newGame();
    w.clickAt({300, 200});
    EXPECT_EQ(off.message(), "one\r\n");
    w.key(Qt::Key_Return);
    EXPECT_EQ(off.message(), "two\r\n");
}

TEST(View, AChoiceByNumberOrByTheHighlight)
{
    const std::string script = "q\r\n.s\r\nSkip\r\nyes\r\n*no\r\nno\r\n-\r\nafter yes\r\n.\r\n"
                               ".*no\r\nafter no\r\n.\r\n";
    {
        ScenarioWindow game(script);
        Viewed v(game);
        game.newGame();
        v.key(Qt::Key_2);
        EXPECT_EQ(game.message(), "after no\r\n");
    }
    {
        ScenarioWindow game(script);
        Viewed v(game);
        game.newGame();
        v.key(Qt::Key_Return); // no highlight yet: nothing
        EXPECT_EQ(game->ui.lblSel[0]->caption(), QStringLiteral("yes"));
        v.key(Qt::Key_Down);
        EXPECT_EQ(v.view.input().highlightedAnswer(), 0);
        v.key(Qt::Key_Down);
        EXPECT_EQ(v.view.input().highlightedAnswer(), 1);
        v.key(Qt::Key_Up);
        EXPECT_EQ(v.view.input().highlightedAnswer(), 0);
        v.key(Qt::Key_Return);
        EXPECT_EQ(game.message(), "after yes\r\n");
        EXPECT_EQ(v.view.input().highlightedAnswer(), -1);
    }
}

// The title menu with the keyboard alone: nothing marked at first (the window is the
// game's own), Enter does nothing until an arrow or Tab has shown the mark.
TEST(View, TitleButtonsByTabArrowsAndEnter)
{
    FrontEndWindow game;
    game.startAndOpen();
    const QImage before = game->centralWidget()->grab().toImage();
    Viewed v(game);
    EXPECT_EQ(v.view.input().focusedButton(), nullptr);
    EXPECT_EQ(game->centralWidget()->grab().toImage(), before);
    v.key(Qt::Key_Return);
    EXPECT_TRUE(game->state.titleMode);
    v.key(Qt::Key_Tab);
    EXPECT_EQ(v.view.input().focusedButton(), game->ui.NewGameImage);
    EXPECT_NE(game->centralWidget()->grab().toImage(), before);
    v.key(Qt::Key_Down);
    EXPECT_EQ(v.view.input().focusedButton(), game->ui.LoadGameImage);
    v.key(Qt::Key_Up);
    v.key(Qt::Key_Up); // round the top to the last
    EXPECT_EQ(v.view.input().focusedButton(), game->ui.EndImage);
    v.key(Qt::Key_Backtab);
    v.key(Qt::Key_Backtab);
    v.key(Qt::Key_Backtab);
    v.key(Qt::Key_Backtab);
    v.key(Qt::Key_Backtab);
    EXPECT_EQ(v.view.input().focusedButton(), game->ui.LoadGameImage);
    v.key(Qt::Key_Return); // the load screen: the same buttons, as slots
    EXPECT_TRUE(game->state.loadScreenMode);
    v.key(Qt::Key_Up);
    v.key(Qt::Key_Up); // round the top to Back, the last
    EXPECT_EQ(v.view.input().focusedButton(), game->ui.EndImage);
    v.key(Qt::Key_Space);
    EXPECT_TRUE(game->state.titleMode);
    // A new game: the buttons go, and so does the mark; Enter reads on.
    v.key(Qt::Key_Tab);
    EXPECT_EQ(v.view.input().focusedButton(), game->ui.NewGameImage);
    v.key(Qt::Key_Return);
    EXPECT_TRUE(game->state.gameMode);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.view.input().focusedButton(), nullptr);
    EXPECT_EQ(game.message(), "second\r\n");
}

TEST(View, FullScreenFitsTheScreenWithItsAspectKept)
{
    PictureGame game;
    Viewed v(game, {std::nullopt, true, false});
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.display().fullScreen());
    const QSize area = v.shown()->size();
    const double fit = std::min(area.width() / 662.0, area.height() / 601.0);
    EXPECT_DOUBLE_EQ(v.display().scale(), fit);
    v.display().setIntegerScale(true);
    EXPECT_DOUBLE_EQ(v.display().scale(), std::max(1.0, std::floor(fit)));
    // Esc leaves it; the zoom is what it was.
    v.key(Qt::Key_Escape);
    EXPECT_FALSE(v.display().fullScreen());
    EXPECT_EQ(v.display().scale(), 1);
    EXPECT_EQ(game->centralWidget(), game->ui.Picture1->parentWidget());
}

// A zoom or full screen chosen while the window is up, by the menu, the keys or the
// desktop's own command, shows exactly what the same choice at start shows: the window's
// size and every pixel of it, from the title (before a story) and in the story.
TEST(View, ChosenWhileShownIsAsChosenAtStart)
{
    struct Case {
        const char* what;
        view::ViewOptions atStart;
        std::function<void(Viewed&)> choose;
    };
    const Case cases[] = {
        {"Ctrl+2", {2, false, false}, [](Viewed& v) { v.key(Qt::Key_2, Qt::ControlModifier); }},
        {"Ctrl+3 after Ctrl+2", {3, false, false},
         [](Viewed& v) {
             v.key(Qt::Key_2, Qt::ControlModifier);
             v.key(Qt::Key_3, Qt::ControlModifier);
         }},
        {"F11", {std::nullopt, true, false}, [](Viewed& v) { v.key(Qt::Key_F11); }},
        {"Alt+Enter after F11 and Esc", {std::nullopt, true, false},
         [](Viewed& v) {
             v.key(Qt::Key_F11);
             v.key(Qt::Key_Escape);
             v.key(Qt::Key_Return, Qt::AltModifier);
         }},
        {"the desktop's full screen", {std::nullopt, true, false},
         [](Viewed& v) { v.game->windowHandle()->setWindowState(Qt::WindowFullScreen); }},
    };
    // Each start as the game made it: the choices are remembered.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        desktop::Settings remembered;
        remembered.setZoom(1);
        remembered.setFullScreen(false);
    };
    for (const Case& c : cases) {
        for (bool inStory : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inStory ? " in the story" : " on the title"));
            PictureGame asked;
            QImage expected;
            {
                Viewed v(asked, c.atStart);
                if (inStory)
                    asked.newGame();
                settle();
                expected = asked->grab().toImage();
            }
            PictureGame chosen;
            Viewed v(chosen);
            if (inStory)
                chosen.newGame();
            settle();
            c.choose(v);
            settle();
            EXPECT_EQ(chosen->size(), expected.size());
            EXPECT_EQ(chosen->grab().toImage(), expected);
            EXPECT_EQ(v.display().fullScreen(), c.atStart.fullScreen);
        }
    }
    // The desktop takes full screen away: the game's own window again.
    PictureGame game;
    Viewed v(game);
    game->windowHandle()->setWindowState(Qt::WindowFullScreen);
    settle();
    ASSERT_TRUE(v.display().fullScreen());
    game->windowHandle()->setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_FALSE(v.display().fullScreen());
    EXPECT_EQ(game->centralWidget(), game->ui.Picture1->parentWidget());
    EXPECT_EQ(game->size(), QSize(662, 601 + game->menuBar()->height()));
}

TEST(View, ToggledDuringATransitionNoFrameIsLost)
{
    PictureGame game;
    Viewed v(game);
    game.newGame();
    game.click();
    game.ticks(10);
    v.display().setFullScreen(true);
    game.ticks(1);
    v.display().setFullScreen(false);
    game.ticks(1);
    EXPECT_EQ(game->state.transitionStep, 12);
    game.ticks(36);
    EXPECT_EQ(game->state.transitionKind, 0);
    EXPECT_TRUE(game->ui.imgAhead->isEnabled());
}

TEST(View, ChoicesAreRememberedInTheUsersConfiguration)
{
    {
        ScenarioWindow game("a\r\n.\r\n");
        Viewed v(game);
        QMenu* menu = v.view.menu();
        ASSERT_EQ(menu->title(), QStringLiteral("表示"));
        EXPECT_EQ(game->menuBar()->actions().back()->menu(), menu);
        QAction* twice = menu->actions().at(0)->menu()->actions().at(1);
        twice->trigger();
        EXPECT_EQ(v.display().scale(), 2);
        for (QAction* item : menu->actions()) {
            if (item->text() == QStringLiteral("クリックで読み進める"))
                item->trigger();
        }
    }
    desktop::Settings remembered;
    EXPECT_EQ(remembered.zoom(), 2);
    EXPECT_FALSE(remembered.clickToReadOn());
    ScenarioWindow game("a\r\n.\r\n");
    Viewed v(game);
    EXPECT_EQ(v.display().scale(), 2);
    EXPECT_FALSE(v.view.input().clickToReadOn());
    remembered.setZoom(1);
    remembered.setClickToReadOn(true);
}

TEST(View, CommandLineOptions)
{
    using Action = desktop::CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::optional<int> zoom;
    };
    const Case cases[] = {
        {{"--zoom", "2", "game"}, Action::Play, 2},
        {{"--zoom=4"}, Action::Play, 4},
        {{"--zoom", "0"}, Action::Error, std::nullopt},
        {{"--zoom", "9"}, Action::Error, std::nullopt},
        {{"--zoom", "abc"}, Action::Error, std::nullopt},
        {{"--zoom"}, Action::Error, std::nullopt},
        {{"--fullscreen", "--integer-scale"}, Action::Play, std::nullopt},
        {{"--bogus"}, Action::Error, std::nullopt},
    };
    for (const Case& c : cases) {
        const desktop::CommandLine line = desktop::parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.front();
        EXPECT_EQ(line.zoom, c.zoom) << c.arguments.front();
        if (c.action == Action::Error) {
            EXPECT_NE(line.error.find(c.arguments.back()), std::string::npos) << line.error;
        }
    }
    const desktop::CommandLine line = desktop::parseCommandLine({"--fullscreen", "--integer-scale", "g"});
    EXPECT_TRUE(line.fullScreen);
    EXPECT_TRUE(line.integerScale);
    EXPECT_EQ(line.folder, "g");
}

// A game controller's buttons do what the keys do: A reads on and takes the highlighted
// answer, the pad moves the highlight, B leaves full screen, Start opens the menu bar.
TEST(View, AGameControllerPlaysAsTheKeysDo)
{
    using Button = platform::GameControllers::Button;
    ScenarioWindow game("q\r\n.\r\n.s\r\nSkip\r\nyes\r\n*no\r\nno\r\n-\r\nafter yes\r\n.\r\n"
                        ".*no\r\nafter no\r\n.\r\n");
    Viewed v(game);
    v.view.startControllers();
    platform::GameControllers* pad = v.view.gameControllers();
    ASSERT_NE(pad, nullptr);
    pad->readEvents(); // no controller here: nothing happens
    game.newGame();
    emit pad->pressed(Button::South);
    ASSERT_EQ(game->ui.lblSel[1]->caption(), QStringLiteral("no"));
    emit pad->pressed(Button::Down);
    emit pad->pressed(Button::Down);
    emit pad->pressed(Button::South);
    EXPECT_EQ(game.message(), "after no\r\n");

    v.display().setFullScreen(true);
    emit pad->pressed(Button::East);
    EXPECT_FALSE(v.display().fullScreen());

    emit pad->pressed(Button::Start);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
}

// A wheel notch towards the player, sent where the desktop sends it.
void wheelTowards(Viewed& v, int units = 120)
{
    QWheelEvent wheel(QPointF(300, 300), QPointF(300, 300), {}, QPoint(0, -units), Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.game->ui.Label1, &wheel);
}

void heldKey(Viewed& v, int code)
{
    QKeyEvent repeat(QEvent::KeyPress, code, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&*v.game.window, &repeat);
}

// A toggle's key held down toggles once: its repeats press nothing (full screen would
// flicker on and off as long as F11 is held).
TEST(View, AHeldToggleKeyTogglesOnce)
{
    PictureGame game;
    Viewed v(game);
    QWidget* window = &*game.window;
    QTest::simulateEvent(window, true, Qt::Key_F11, Qt::NoModifier, QString(), false);
    for (int i = 0; i < 3; ++i)
        QTest::simulateEvent(window, true, Qt::Key_F11, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(window, false, Qt::Key_F11, Qt::NoModifier, QString(), false);
    EXPECT_TRUE(v.display().fullScreen());
    v.key(Qt::Key_F11);
    EXPECT_FALSE(v.display().fullScreen());
}

// With another window in front, a wheel turned over the game, a controller's button and
// the click that brings the game to the front read nothing on; once the game has been in
// front a moment, a click does.
TEST(View, InputActsOnlyWhileTheWindowIsActive)
{
    using Button = platform::GameControllers::Button;
    struct Case {
        const char* what;
        std::function<void(Viewed&)> input;
    };
    const Case cases[] = {
        {"the wheel", [](Viewed& v) { wheelTowards(v); }},
        {"a controller's A", [](Viewed& v) { emit v.view.gameControllers()->pressed(Button::South); }},
        {"a click on the stage", [](Viewed& v) { v.clickAt({300, 200}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioWindow game("one\r\n.\r\ntwo\r\n.\r\nthree\r\n.\r\n");
        Viewed v(game);
        qint64 ms = 0;
        v.view.input().setClock([&ms] { return ms; });
        v.view.startControllers();
        game.newGame();
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        c.input(v);
        EXPECT_EQ(game.message(), "one\r\n");
        // The click that activates the window, then one a moment later.
        game->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&*game.window));
        v.clickAt({300, 200});
        EXPECT_EQ(game.message(), "one\r\n");
        ms += view::ReaderInput::activationClickTime;
        v.clickAt({300, 200});
        EXPECT_EQ(game.message(), "two\r\n");
    }
}

// One press, one page: a held key's repeats read nothing on, and arriving at a choice they
// leave its highlight alone; a wheel reads on one page a notch, at most one each
// wheelInterval, however fast it spins.
TEST(View, HeldKeysAndFastWheelsReadOnePageAPress)
{
    ScenarioWindow game("one\r\n.\r\ntwo\r\n.\r\nthree\r\n.\r\nfour\r\n.\r\n"
                        ".s\r\nSkip\r\nyes\r\nSkip\r\nno\r\n-\r\nafter\r\n.\r\n");
    Viewed v(game);
    qint64 ms = 0;
    v.view.input().setClock([&ms] { return ms; });
    game.newGame();
    for (int code : {Qt::Key_Return, Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Down})
        heldKey(v, code);
    EXPECT_EQ(game.message(), "one\r\n");

    // A free-spinning wheel: ten notches at once, then eight small steps of a touchpad.
    for (int i = 0; i < 10; ++i)
        wheelTowards(v);
    EXPECT_EQ(game.message(), "two\r\n");
    ms += view::ReaderInput::wheelInterval;
    for (int i = 0; i < 8; ++i)
        wheelTowards(v, 15);
    EXPECT_EQ(game.message(), "three\r\n");
    ms += view::ReaderInput::wheelInterval;
    wheelTowards(v);
    EXPECT_EQ(game.message(), "four\r\n");

    // Down read on to the choice and is held there.
    v.key(Qt::Key_Down);
    ASSERT_FALSE(game->ui.imgSel[0]->isHidden());
    heldKey(v, Qt::Key_Down);
    heldKey(v, Qt::Key_Return);
    EXPECT_EQ(v.view.input().highlightedAnswer(), -1);
    EXPECT_FALSE(game->ui.imgSel[0]->isHidden());
}

// A click on a movie playing on the stage does nothing; on the message it reads on.
TEST(View, AClickOnAPlayingMovieReadsNothingOn)
{
    ScenarioWindow game(".l avi\\op.mpg\r\nloop\r\n.\r\nafter\r\n.\r\n");
    std::ifstream in(VNPLAYER_SOURCE_DIR "/tests/fixtures/movies/tone.mpg", std::ios::binary);
    writeGameFile(game.folder.path(), "AVI/OP.MPG",
                  {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    Viewed v(game);
    game.newGame();
    ASSERT_EQ(game->MMControl1.Mode(), platform::MultimediaControl::modePlaying);
    v.clickAt({300, 200});
    EXPECT_EQ(game.message(), "loop\r\n");
    v.clickAt({300, 560});
    EXPECT_EQ(game.message(), "after\r\n");
}

// Run by its own test entry with QT_SCALE_FACTOR=2: the window at a device pixel ratio of
// 2 is twice as large, its text is drawn at that size and its pictures in 2 x 2 blocks.
TEST(HiDpi, TwiceTheSizeWithSharpTextAndPicturesInBlocks)
{
    PictureGame game;
    game->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*game.window));
    if (game->devicePixelRatio() != 2)
        GTEST_SKIP() << "run with QT_SCALE_FACTOR=2";
    game.newGame();
    const QImage shown = game->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(662, 601) * 2);
    EXPECT_EQ(shown.copy(QRect(stageAt * 2, QSize(640, 480) * 2)),
              nearestScaled(game->ui.Picture1->canvas(), 2));
    // The message drawn at a ratio of 1 and enlarged is not what is shown: the glyphs are
    // drawn anew at twice the size.
    platform::ui::Label* label = game->ui.Label1;
    QImage once(label->size(), QImage::Format_RGB32);
    label->render(&once);
    const QImage labelShown = shown.copy(QRect(label->pos() * 2, label->size() * 2));
    EXPECT_NE(labelShown, nearestScaled(once, 2));
}

} // namespace
