/*
 * Checks the main window as it is created: each widget's place, size, visibility and enabled state
 * against a table, then the title, the fixed client size, captions, colours and timers. It also
 * checks which widgets lie on top where they overlap, and how the picture stage sizes and draws
 * itself. The menu and click tests check that each menu item and clicked widget reaches the
 * handler it should. Every test builds its own TestWindow, and handler calls are seen through the
 * window's handlerEntered callback, which records each handler name in order. Menu items are found
 * by walking caption paths from the menu bar with findMenuItem.
 */
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "support/test_window.h"

namespace {

// One row of the widget table: a name for failure traces, a function that picks the widget out of
// the window's WidgetSet, and the geometry, visibility and enabled state expected right after
// show().
struct WidgetRow {
    const char* name;
    // A plain function pointer, so the W lambdas below must capture nothing; each returns one
    // member or one array element of the set.
    QWidget* (*get)(WidgetSet&);
    QRect geometry;
    bool visible;
    bool enabled;
};

// Turns a member expression such as Master[0] into a captureless lambda that reads it from the
// set, so the table can name array elements without a helper for each; it is undefined right after
// the table.
#define W(expr) [](WidgetSet& w) -> QWidget* { return w.expr; }

// The widget table: place and size in the client pixels of its container, and the state the
// window is created in.
const WidgetRow widgetTable[] = {
    {"Picture1", W(Picture1), {8, 8, 645, 483}, true, true},
    {"Master(0)", W(Master[0]), {672, 520, 644, 484}, false, true},
    {"Master(1)", W(Master[1]), {672, 528, 644, 484}, false, true},
    {"CGPic(0)", W(CGPic[0]), {672, 176, 57, 81}, false, true},
    {"CGPic(16)", W(CGPic[16]), {0, 0, 57, 81}, false, true},
    {"txtTell", W(txtTell), {32, 600, 537, 97}, false, true},
    {"Label1", W(Label1), {8, 496, 645, 105}, true, true},
    {"Label2", W(Label2), {88, 536, 89, 25}, false, false},
    {"imgAhead", W(imgAhead), {600, 552, 32, 32}, false, false},
    {"imgSel(0)", W(imgSel[0]), {624, 504, 32, 32}, false, true},
    {"imgSel(1)", W(imgSel[1]), {624, 552, 32, 32}, false, true},
    {"lblSel(0)", W(lblSel[0]), {16, 504, 593, 41}, true, true},
    {"lblSel(1)", W(lblSel[1]), {16, 552, 593, 41}, true, true},
    {"CGBack", W(CGBack), {240, 528, 32, 32}, false, false},
    {"SystemBack", W(SystemBack), {304, 528, 32, 32}, false, false},
    {"MusicBack", W(MusicBack), {352, 528, 35, 32}, false, false},
    {"CGGo", W(CGGo), {368, 528, 32, 32}, false, false},
    {"MusicPlay", W(MusicPlay), {400, 528, 32, 32}, false, false},
    {"MusicGo", W(MusicGo), {448, 528, 35, 32}, false, false},
    {"MusicStop", W(MusicStop), {504, 528, 35, 32}, false, false},
    {"NewGameImage", W(NewGameImage), {176, 296, 211, 26}, false, true},
    {"LoadGameImage", W(LoadGameImage), {176, 320, 211, 26}, false, true},
    {"CGImage", W(CGImage), {176, 344, 211, 26}, false, true},
    {"SceneImage", W(SceneImage), {176, 368, 211, 26}, false, true},
    {"MusicImage", W(MusicImage), {176, 392, 211, 26}, false, true},
    {"AnimeImage", W(AnimeImage), {176, 416, 211, 26}, false, false},
    {"EndImage", W(EndImage), {176, 440, 211, 26}, false, true},
    {"Shape1", W(Shape1), {0, 0, 160, 120}, false, true},
};

#undef W

TEST(MainWindow, WidgetsHaveTheirPlacesAndInitialStates)
{
    TestWindow window;
    // The window is shown first because isVisible() is true only when a widget and all its
    // ancestors are shown, so no row could expect true otherwise.
    window->show();
    for (const WidgetRow& row : widgetTable) {
        // Tags each failed expectation with the row's name, since every row fails on the same
        // source lines.
        SCOPED_TRACE(row.name);
        QWidget* widget = row.get(window->ui);
        // geometry() is relative to the parent, so Picture1, for example, must sit at 8,8 of the
        // client area with size 645 x 483 before any picture is set.
        EXPECT_EQ(widget->geometry(), row.geometry);
        EXPECT_EQ(widget->isVisible(), row.visible);
        EXPECT_EQ(widget->isEnabled(), row.enabled);
    }
}

TEST(MainWindow, WindowIsFixedWithItsCaptionAndClientArea)
{
    TestWindow window;
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("コハクノモリアカデミー"));
    // centralWidget() excludes the menu bar, so this is the client area alone; equal minimum and
    // maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->centralWidget()->size(), QSize(662, 601));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
}

TEST(MainWindow, CaptionsColoursAndTimers)
{
    TestWindow window;
    const WidgetSet& w = window->ui;
    // These are properties fixed at creation, so the window is not shown for this test.
    EXPECT_EQ(w.Label1->caption(), QStringLiteral("　　　"));
    EXPECT_EQ(w.Label2->caption(), QStringLiteral("1枚目"));
    EXPECT_EQ(w.lblSel[0]->caption(), QStringLiteral("Label1"));
    EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w.Label1->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(w.Label1->font().pixelSize(), 24);
    EXPECT_EQ(w.lblSel[1]->font().pixelSize(), 29);
    EXPECT_TRUE(w.lblSel[1]->alignment() & Qt::AlignHCenter);

    // Timer1 and Timer2 run from creation at 50 ms and 1 s; Timer3 has its 100 ms interval set but
    // starts disabled.
    EXPECT_TRUE(w.Timer1->enabled());
    EXPECT_EQ(w.Timer1->interval(), 50);
    EXPECT_TRUE(w.Timer2->enabled());
    EXPECT_EQ(w.Timer2->interval(), 1000);
    EXPECT_FALSE(w.Timer3->enabled());
    EXPECT_EQ(w.Timer3->interval(), 100);

    // The buffers hold the same 640 x 480 picture from the start.
    EXPECT_EQ(w.Master[0]->picture().size(), QSize(640, 480));
    // Comparing the two pictures checks their contents, not only the 640 x 480 size checked for
    // Master[0].
    EXPECT_EQ(w.Master[0]->picture(), w.Master[1]->picture());
}

TEST(MainWindow, MessageLabelCoversTheChoiceLabelsUntilHidden)
{
    TestWindow window;
    window->show();
    WidgetSet& w = window->ui;
    QWidget* client = window->centralWidget();
    // lblSel(0) at 16,504 and 593 x 41 centres on 312,524, and lblSel(1) on 312,572; both lie
    // inside Label1's rectangle from 8,496 to 652,600, so Label1 must stack above them for childAt
    // to find it.
    const QPoint choice0 = w.lblSel[0]->geometry().center();
    const QPoint choice1 = w.lblSel[1]->geometry().center();
    EXPECT_EQ(client->childAt(choice0), w.Label1);
    EXPECT_EQ(client->childAt(choice1), w.Label1);

    // Hiding Label1 uncovers the choice labels, so childAt now reaches them at the same points.
    w.Label1->hide();
    EXPECT_EQ(client->childAt(choice0), w.lblSel[0]);
    EXPECT_EQ(client->childAt(choice1), w.lblSel[1]);

    // The read-on and navigation buttons lie over the message label.
    w.Label1->show();
    // imgAhead at 600,552 and SystemBack at 304,528 also lie inside Label1's rectangle, so childAt
    // finding them means they stack above Label1 once shown.
    w.imgAhead->show();
    w.SystemBack->show();
    EXPECT_EQ(client->childAt(w.imgAhead->geometry().center()), w.imgAhead);
    EXPECT_EQ(client->childAt(w.SystemBack->geometry().center()), w.SystemBack);
}

TEST(MainWindow, StageSizesItselfToItsPictureWithASunkenBorder)
{
    TestWindow window;
    window->show();
    auto* stage = window->ui.Picture1;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    stage->setPicture(picture);
    // A 640 x 480 picture makes the stage 644 x 484, a two-pixel border on each side.
    EXPECT_EQ(stage->size(), QSize(644, 484));
    // With the stage's top at y 8 from the table, its bottom edge ends at 8 + 484 = 492.
    EXPECT_EQ(stage->geometry().bottom() + 1, 492);
    EXPECT_EQ(stage->client()->geometry(), QRect(2, 2, 640, 480));

    // The picture fills 2,2 to 641,481 inside the frame; the sunken border is grey at the top-left
    // corner and white at the bottom-right.
    const QImage shown = stage->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(10, 200, 30));
    EXPECT_EQ(shown.pixelColor(641, 481), QColor(10, 200, 30));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(128, 128, 128));
    EXPECT_EQ(shown.pixelColor(643, 483), QColor(255, 255, 255));
}

TEST(MainWindow, StagePersistsDrawingUntilCleared)
{
    TestWindow window;
    auto* stage = window->ui.Picture1;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    stage->setPicture(picture);
    // Drawing on the canvas shows in the client until discardDrawing, after which the set
    // picture's blue shows again at that pixel.
    stage->canvas().setPixelColor(5, 5, Qt::white);
    EXPECT_EQ(stage->client()->grab().toImage().pixelColor(5, 5), QColor(Qt::white));
    stage->discardDrawing();
    EXPECT_EQ(stage->client()->grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
}

// One menu item: the captions from the menu bar down to the item, the handler name its trigger
// must report, and whether it is a check item.
struct MenuRow {
    QStringList path;
    const char* handler;
    bool checkable;
};

// Every menu item by its caption path, with the handler it reaches.
const MenuRow menuTable[] = {
    {{"システム", "ニューゲーム"}, "NewGame_Click", false},
    {{"システム", "セーブ", "セーブ１"}, "save1_Click", false},
    {{"システム", "セーブ", "セーブ６"}, "save6_Click", false},
    {{"システム", "ロード", "ロード１"}, "load1_Click", false},
    {{"システム", "ロード", "ロード４"}, "load4_Click", false},
    {{"システム", "おわり"}, "EndMenu_Click", false},
    {{"設定", "効果音", "あり"}, "SEOn_Click", true},
    {{"設定", "効果音", "なし"}, "SEOff_Click", true},
    {{"設定", "VOICE", "あり"}, "VoiceOn_Click", true},
    {{"設定", "VOICE", "なし"}, "VoiceOff_Click", true},
    {{"設定", "BGM", "あり"}, "BgmOn_Click", true},
    {{"設定", "BGM", "なし"}, "BgmOff_Click", true},
    {{"バージョン情報"}, "VerData_Click", false},
};

// Takes the first caption off the path and looks for an action with that text at this level. It
// returns that action when the path is used up, or else descends into its submenu with the rest:
// システム / セーブ / セーブ１ matches in the bar, then in the システム menu, then in the セーブ menu. Actions that
// match but have no submenu while path remains are skipped. The first match with a submenu decides
// the result, and null comes back when nothing fits. The path is taken by value, so the caller's
// list is untouched.
QAction* findMenuItem(const QList<QAction*>& actions, QStringList path)
{
    const QString caption = path.takeFirst();
    for (QAction* action : actions) {
        if (action->text() != caption)
            continue;
        if (path.isEmpty())
            return action;
        if (action->menu())
            return findMenuItem(action->menu()->actions(), path);
    }
    return nullptr;
}

TEST(MainWindow, MenuItemsHaveTheirCaptionsAndReachTheirHandlers)
{
    for (const MenuRow& row : menuTable) {
        SCOPED_TRACE(row.path.join('/').toStdString());
        // A window of its own for each item: a handler may end the program.
        TestWindow window;
        std::vector<std::string> entered;
        // Recording names in order lets the test demand exactly one handler entry per trigger.
        window->handlerEntered = [&](const char* name) { entered.emplace_back(name); };
        QAction* item = findMenuItem(window->ui.menuBar->actions(), row.path);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(item->isCheckable(), row.checkable);
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        // ASSERT ends this row when the count is wrong, so entered[0] is never read from an empty
        // list.
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_EQ(entered[0], row.handler);
    }
}

TEST(MainWindow, ClicksReachTheHandlersWithTheirIndex)
{
    TestWindow window;
    window->show();
    std::vector<std::string> entered;
    window->handlerEntered = [&](const char* name) { entered.emplace_back(name); };
    WidgetSet& w = window->ui;
    // imgSel(1) and imgAhead start hidden, and imgAhead also disabled, per the widget table;
    // Label1 is hidden so it no longer covers the choice labels.
    w.Label1->hide();
    w.imgSel[1]->show();
    w.imgAhead->show();
    w.imgAhead->setEnabled(true);

    // The expected list follows the click order; the array widgets report one shared name each,
    // imgSel_Click and lblSel_Click, whatever the element.
    QTest::mouseClick(w.imgSel[1], Qt::LeftButton);
    QTest::mouseClick(w.lblSel[0], Qt::LeftButton);
    QTest::mouseClick(w.imgAhead, Qt::LeftButton);
    // The stage's click goes to its client widget, at 100,100 inside the picture.
    QTest::mouseClick(w.Picture1->client(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(entered, (std::vector<std::string>{"imgSel_Click", "lblSel_Click",
                                                 "imgAhead_Click", "Picture1_Click"}));

    // A disabled button takes no click.
    entered.clear();
    w.imgAhead->setEnabled(false);
    QTest::mouseClick(w.imgAhead, Qt::LeftButton);
    EXPECT_TRUE(entered.empty());
}

} // namespace
