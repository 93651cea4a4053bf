#include <QDateTime>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "desktop/settings.h"
#include "screenshot/screenshots.h"
#include "support/scenario_window.h"
#include "view/player_view.h"
#include "view/scaled_display.h"

// F12 keeps the game as it is shown, in a PNG of its own in the pictures folder.

namespace {

const QDateTime when(QDate(2026, 12, 14), QTime(3, 50, 7));

struct ShotGame : ScenarioWindow {
    explicit ShotGame(view::ViewOptions options)
        : ScenarioWindow("first page\r\n.\r\n"), view(*window, settings, options)
    {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&*window));
        newGame();
        QCoreApplication::processEvents();
    }
    ~ShotGame()
    {
        window->hide();
        settings.setZoom(1);
        settings.setFullScreen(false);
    }

    desktop::Settings settings;
    view::PlayerView view;
};

} // namespace

// At 1× and at 2×: the file is the client area as a grab shows it, pixel for pixel; a second
// one in the same second gets the next name.
TEST(Screenshots, TheFileIsTheGameAsShown)
{
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        ShotGame game({zoom, false, false});
        QTemporaryDir pictures;
        const std::filesystem::path folder = pictures.path().toStdString() + "/vnplayer";
        screenshot::Screenshots shots(*game, game.view.display(), game.view.menu(), {folder, [] { return when; }});
        QAction* item = game.view.menu()->actions().back();
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F12));
        item->trigger();
        shots.take();
        shots.waitForWrites();
        const QString stem = screenshot::Screenshots::safeName(game->gameFolder().root()) + "-20261214-035007";
        const QImage first(QString::fromStdString(folder.string()) + "/" + stem + ".png");
        const QImage second(QString::fromStdString(folder.string()) + "/" + stem + "-2.png");
        const QImage shown = game.view.display().shownArea()->grab().toImage();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.size(), QSize(662, 601) * zoom);
        EXPECT_EQ(first.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(second.convertToFormat(QImage::Format_RGB32), first.convertToFormat(QImage::Format_RGB32));
        EXPECT_TRUE(game.host.boxes.empty());
    }
}

// In full screen: the game's area, without the black around it.
TEST(Screenshots, FullScreenKeepsTheGameWithoutItsBorders)
{
    ShotGame game({std::nullopt, true, false});
    QTemporaryDir pictures;
    screenshot::Screenshots shots(*game, game.view.display(), game.view.menu(), {pictures.path().toStdString(), {}});
    const QImage taken = shots.shownGame();
    const double scale = game.view.display().scale();
    EXPECT_NEAR(taken.width(), 662 * scale, 1.0);
    EXPECT_NEAR(taken.height(), 601 * scale, 1.0);
    // The screen is wider than the game: the black at its sides is left out.
    EXPECT_LT(taken.width(), game.view.display().shownArea()->width() - 2);
    const QRect area = game.view.display().clientArea();
    EXPECT_EQ(taken, game.view.display().shownArea()->grab(area).toImage());
}

// A folder that cannot be made: one box naming it and the reason, and the game goes on.
TEST(Screenshots, AFolderThatCannotBeWrittenGivesOneBox)
{
    ShotGame game({});
    QTemporaryDir pictures;
    writeGameFile(pictures.path(), "plain-file", "not a folder");
    const std::string folder = pictures.path().toStdString() + "/plain-file/vnplayer";
    screenshot::Screenshots shots(*game, game.view.display(), game.view.menu(), {folder, {}});
    shots.take();
    shots.waitForWrites();
    ASSERT_EQ(game.host.boxes.size(), 1u);
    EXPECT_TRUE(game.host.boxes[0].text.contains(QString::fromStdString(folder).section('/', 0, -2)))
        << game.host.boxes[0].text.toStdString();
    EXPECT_TRUE(game.host.boxes[0].text.contains(QString::fromStdString(std::generic_category().message(ENOTDIR))))
        << game.host.boxes[0].text.toStdString();
    EXPECT_FALSE(game.host.programEnded());
}

TEST(Screenshots, NamesTheFileSystemTakes)
{
    struct Case {
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/games/my game", "my game"},
        {"/games/コハク/", "コハク"},
        {"/games/a\x01" "b", "a_b"},
        {"/games/..", "vnplayer"},
        {"/", "vnplayer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenshot::Screenshots::safeName(c.folder), QString::fromUtf8(c.name)) << c.folder;
}
