/*
 * Tests ModeSelect, which lays out the widgets for whichever mode flag is set. One table row per
 * mode gives each widget's expected state, and widgets are first put in a state no layout makes,
 * so a widget the layout leaves alone can be told apart. Further tests cover the title layout with
 * some extras open, the load screen and back, starting a new game, and the end of the story
 * returning to the title.
 */
#include <gtest/gtest.h>

#include "support/front_end_game.h"

namespace {

// The state of every widget a layout touches: visible-and-enabled (1), hidden-and-disabled
// (0), or whatever it was before (-1, checked by giving it an odd state first).
struct LayoutRow {
    // The EngineState mode flag this row sets before ModeSelect runs.
    bool EngineState::*flag;
    // 1 means shown and enabled, 0 hidden and disabled, -1 left in the odd state; titleButtons
    // covers both NewGameImage and EndImage.
    int label2, label1, lblSel, systemBack, cgGo, musicGo, musicStop, titleButtons;
    // Whether the system menu's action ends up enabled.
    bool systemMenu;
};

const LayoutRow layoutTable[] = {
    {&EngineState::titleMode, 0, 1, -1, 0, 0, 0, 0, 1, true},
    {&EngineState::gameMode, -1, -1, -1, 0, 0, 0, 0, 0, true},
    {&EngineState::loadScreenMode, -1, -1, -1, 0, 0, -1, -1, -1, false},
    {&EngineState::cgGalleryMode, 1, 0, 0, 1, 1, -1, -1, 0, false},
    {&EngineState::musicRoomMode, -1, -1, -1, 1, 0, 1, 1, 0, false},
    {&EngineState::sceneReplayMode, -1, 1, -1, 1, 0, 1, 0, 0, false},
    {&EngineState::movieGalleryMode, -1, -1, -1, 1, 0, 1, 1, 0, false},
};

// Visible but disabled: a state no layout produces, so "left alone" can be told apart.
void oddState(QWidget* widget)
{
    widget->setVisible(true);
    widget->setEnabled(false);
}

void expectState(QWidget* widget, int expected, const char* name)
{
    SCOPED_TRACE(name);
    // A -1 row expects the visible-but-disabled state from oddState to survive.
    if (expected < 0) {
        EXPECT_FALSE(widget->isHidden());
        EXPECT_FALSE(widget->isEnabled());
    } else {
        EXPECT_EQ(!widget->isHidden(), expected == 1);
        EXPECT_EQ(widget->isEnabled(), expected == 1);
    }
}

TEST(TitleMenu, ModeSelectLaysOutEveryScreen)
{
    for (const LayoutRow& row : layoutTable) {
        // A fresh window per row, so exactly one mode flag is set.
        FrontEndWindow w;
        WidgetSet& ui = w->ui;
        QWidget* touched[] = {ui.Label2, ui.Label1, ui.lblSel[0], ui.SystemBack, ui.CGGo,
                              ui.MusicGo, ui.MusicStop, ui.NewGameImage, ui.EndImage};
        for (QWidget* widget : touched)
            oddState(widget);
        // Disabled first, so a row expecting true proves ModeSelect enabled it.
        ui.SystemMenu->setEnabled(false);
        // Any layout that shows Label2 must read the caption "17枚目" from this value.
        w->state.cgPageFirst = 17;
        w->state.*row.flag = true;
        w->runHandler("ModeSelect", [&] { w->ModeSelect(); });
        ASSERT_FALSE(w.host.programEnded());
        expectState(ui.Label2, row.label2, "Label2");
        expectState(ui.Label1, row.label1, "Label1");
        expectState(ui.lblSel[0], row.lblSel, "lblSel(0)");
        expectState(ui.SystemBack, row.systemBack, "SystemBack");
        expectState(ui.CGGo, row.cgGo, "CGGo");
        expectState(ui.MusicGo, row.musicGo, "MusicGo");
        expectState(ui.MusicStop, row.musicStop, "MusicStop");
        expectState(ui.NewGameImage, row.titleButtons, "NewGameImage");
        expectState(ui.EndImage, row.titleButtons, "EndImage");
        EXPECT_EQ(ui.SystemMenu->menuAction()->isEnabled(), row.systemMenu);
        if (row.label2 == 1) {
            EXPECT_EQ(ui.Label2->caption(), QStringLiteral("17枚目"));
        }
    }
}

TEST(TitleMenu, ModeSelectWithNoFlagChangesNothing)
{
    FrontEndWindow w;
    w->ui.SystemBack->show();
    // No flag is set on a window that was never started, so SystemBack stays shown and
    // NewGameImage stays hidden.
    w->runHandler("ModeSelect", [&] { w->ModeSelect(); });
    EXPECT_FALSE(w->ui.SystemBack->isHidden());
    EXPECT_TRUE(w->ui.NewGameImage->isHidden());
}

TEST(TitleMenu, TitleLayoutShowsOpenExtrasAndTheAnnouncement)
{
    // Only the first and fourth flags are 1. After ModeSelect the locked scene and music buttons
    // show hatena.bmp rather than the design pictures the opening set.
    FrontEndWindow w("x\r\n", "4\r\n1\r\n0\r\n0\r\n1\r\n");
    w.startAndOpen();
    w->runHandler("ModeSelect", [&] { w->ModeSelect(); });
    ASSERT_FALSE(w.host.programEnded());
    const WidgetSet& ui = w->ui;
    EXPECT_EQ(FrontEndWindow::shown(ui.CGImage->picture()), frontEndColour("data/cgagain.bmp"));
    EXPECT_EQ(FrontEndWindow::shown(ui.AnimeImage->picture()), frontEndColour("data/anime.bmp"));
    EXPECT_EQ(FrontEndWindow::shown(ui.SceneImage->picture()), frontEndColour("data/hatena.bmp"));
    EXPECT_EQ(FrontEndWindow::shown(ui.MusicImage->picture()), frontEndColour("data/hatena.bmp"));
    EXPECT_EQ(FrontEndWindow::shown(ui.NewGameImage->picture()), frontEndColour("data/NewGame.bmp"));
    const QString announcement = ui.Label1->caption();
    // The announcement is 100 characters, with 61 full-width spaces before the signature.
    EXPECT_EQ(announcement.size(), 100);
    EXPECT_TRUE(announcement.startsWith(QStringLiteral("お知らせ：現在、")));
    EXPECT_TRUE(announcement.endsWith(QString(61, QChar(0x3000)) + QStringLiteral("霞亭")));
    EXPECT_EQ(w.stageColour(), frontEndColour("data/題名.jpg"));
}

TEST(TitleMenu, LoadScreenAndBack)
{
    FrontEndWindow w;
    w.startAndOpen();
    const QString titleText = w->ui.Label1->caption();
    // The load screen reuses NewGameImage and EndImage with the load and back pictures, and leaves
    // Label1 as it was.
    w.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
    EXPECT_TRUE(w->state.loadScreenMode);
    EXPECT_FALSE(w->state.titleMode);
    EXPECT_EQ(FrontEndWindow::shown(w->ui.NewGameImage->picture()), frontEndColour("data/load1.bmp"));
    EXPECT_EQ(FrontEndWindow::shown(w->ui.EndImage->picture()), frontEndColour("data/back.bmp"));
    EXPECT_EQ(w->ui.Label1->caption(), titleText);

    // Back: the title as the switch lays it out, not as the opening left it.
    w.run("EndImage_Click", &MainWindow::EndImage_Click);
    EXPECT_FALSE(w.host.programEnded());
    EXPECT_TRUE(w->state.titleMode);
    EXPECT_FALSE(w->state.loadScreenMode);
    // After back, the caption is the 100-character announcement, not the opening's 67-character
    // title, and the system menu is now enabled.
    EXPECT_EQ(w->ui.Label1->caption().size(), 100);
    EXPECT_TRUE(w->ui.SystemMenu->menuAction()->isEnabled());
    EXPECT_EQ(FrontEndWindow::shown(w->ui.EndImage->picture()), frontEndColour("data/End.bmp"));
}

TEST(TitleMenu, NewGameFromTheTitle)
{
    // The ".p 4" line sets savePoint to 4, and each "." ends one page of text.
    FrontEndWindow w("first\r\n.p 4\r\nsecond\r\n.\r\nthird\r\n.\r\n");
    w.startAndOpen();
    w.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    ASSERT_FALSE(w.host.programEnded());
    EXPECT_TRUE(w->state.gameMode);
    EXPECT_FALSE(w->state.titleMode);
    EXPECT_TRUE(w->ui.NewGameImage->isHidden());
    EXPECT_FALSE(w->ui.imgAhead->isHidden());
    // The first command was executed and read on.
    EXPECT_EQ(w->state.savePoint, 4);
    EXPECT_EQ(w.message(), "second\r\n");
    w.click();
    EXPECT_EQ(w.message(), "third\r\n");
}

TEST(TitleMenu, EndOfTheStoryReturnsToTheTitleLayout)
{
    // The ".E" line after the first page ends the story, so one click returns to the title.
    FrontEndWindow w("x\r\n.\r\n.E\r\n");
    w.startAndOpen();
    w.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    w.click();
    ASSERT_FALSE(w.host.programEnded());
    EXPECT_TRUE(w->state.titleMode);
    EXPECT_FALSE(w->ui.NewGameImage->isHidden());
    EXPECT_EQ(w->ui.Label1->caption().size(), 100);
}

} // namespace
