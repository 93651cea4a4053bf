/*
 * Drives the game window's save and load buttons through a fixture that opens a fixed story, then
 * checks what is written to each save file and where a load resumes. Saving writes the last save
 * point passed, as text. Loading scans the story for the matching save-point line and stops at the
 * choice after it. A slot file that cannot be read or parsed is refused with a beep and leaves the
 * game as it was, while a failed write ends the program.
 */
#include <gtest/gtest.h>

#include "support/front_end_game.h"

namespace {

// Two save points, each before a choice; the second number is used twice.
const std::string story = "start\r\n"
                          ".p 12\r\n"
                          "before the first choice\r\n"
                          ".s\r\n"
                          "Skip\r\nleft\r\nSkip\r\nright\r\n-\r\n"
                          "xp 7\r\n"
                          "between\r\n"
                          ".s\r\n"
                          "Skip\r\nup\r\nSkip\r\ndown\r\n-\r\n"
                          ".p 7\r\n"
                          ".s\r\n"
                          "Skip\r\nlater\r\nSkip\r\nlater too\r\n-\r\n"
                          ".p -5\r\n"
                          "end\r\n.\r\n";

using Handler = void (MainWindow::*)();
// Index 0 is left empty so that saves[k] and loads[k] are the handlers of slot k, for k from 1 to
// 6.
const Handler saves[] = {nullptr, &MainWindow::save1_Click, &MainWindow::save2_Click,
                         &MainWindow::save3_Click, &MainWindow::save4_Click,
                         &MainWindow::save5_Click, &MainWindow::save6_Click};
const Handler loads[] = {nullptr, &MainWindow::load1_Click, &MainWindow::load2_Click,
                         &MainWindow::load3_Click, &MainWindow::load4_Click,
                         &MainWindow::load5_Click, &MainWindow::load6_Click};

struct SaveGame : FrontEndWindow {
    // load() runs in the constructor, so every case starts from the freshly loaded window and not
    // from a new game.
    SaveGame() : FrontEndWindow(story) { load(); }
    void save(int slot) { run("save", saves[slot]); }
    void loadSlot(int slot) { run("load", loads[slot]); }
    // Returns the slot file's bytes exactly as written, so tests compare the spacing and the line
    // ending too.
    std::string slot(int k) { return readGameFile(folder.path(), "save" + std::to_string(k) + ".dat"); }
};

TEST(SaveSlots, SavingWritesTheLastSavePoint)
{
    SaveGame w;
    w.save(1);
    // No save point has been passed before a new game, so 0 is written. A non-negative number gets
    // a leading space, and every number is followed by a space and CRLF.
    EXPECT_EQ(w.slot(1), " 0 \r\n");
    w.newGame();
    w.save(1);
    EXPECT_EQ(w.slot(1), " 12 \r\n");

    for (int k = 1; k <= 6; ++k)
        writeGameFile(w.folder.path(), "save" + std::to_string(k) + ".dat", "old\r\n");
    // Setting the save point directly shows that the minus sign takes the place of the leading
    // space. The loop after it checks that only slot 3 was rewritten.
    w->state.savePoint = -5;
    w.save(3);
    EXPECT_EQ(w.slot(3), "-5 \r\n");
    for (int k : {1, 2, 4, 5, 6})
        EXPECT_EQ(w.slot(k), "old\r\n") << k;
    EXPECT_FALSE(w.host.programEnded());
}

TEST(SaveSlots, AFailedSaveIsFatalAndNamesTheFile)
{
    SaveGame w;
    // A directory under the slot's file name makes the write fail.
    QDir(w.folder.path()).mkdir("save2.dat");
    w.save(2);
    ASSERT_EQ(w.host.boxes.size(), 1u);
    EXPECT_TRUE(w.host.boxes[0].text.contains("save2.dat"));
    EXPECT_TRUE(w.host.programEnded());
}

struct LoadCase {
    const char* name;
    std::string slot;
    // nullptr when no choice follows the save point; the caption is then not compared.
    const char* left;  // the first answer offered after the load
};

TEST(Load, ResumesAtTheChoiceAfterTheSavePoint)
{
    // In the second case the slot holds 7. The first story line that matches is "xp 7", because
    // the leading character of a save-point line is skipped, so the load lands at the up/down
    // choice rather than after ".p 7".
    const LoadCase cases[] = {
        {"a plain save point", " 12 \r\n", "left"},
        {"the first character is not examined", " 7 \r\n", "up"},
        {"a negative number; no choice follows", "-5 \r\n", nullptr},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveGame w;
        writeGameFile(w.folder.path(), "save4.dat", c.slot);
        w.loadSlot(4);
        ASSERT_FALSE(w.host.programEnded());
        EXPECT_TRUE(w->state.gameMode);
        EXPECT_FALSE(w->state.titleMode);
        EXPECT_FALSE(w->state.loadingGame);
        EXPECT_TRUE(w->ui.Label1->isHidden());
        EXPECT_TRUE(w->ui.imgAhead->isHidden());
        EXPECT_FALSE(w->ui.lblSel[0]->isHidden());
        EXPECT_TRUE(w->ui.lblSel[0]->isEnabled());
        if (c.left) {
            EXPECT_EQ(w->ui.lblSel[0]->caption(), QString::fromUtf8(c.left));
        }
        // A successful load leaves the stage showing the load picture's colour.
        EXPECT_EQ(w.stageColour(), frontEndColour("data/nowload.jpg"));
    }
}

TEST(Load, TheSameFromTheMenuAndFromTheLoadScreen)
{
    SaveGame fromMenu;
    writeGameFile(fromMenu.folder.path(), "save1.dat", " 12 \r\n");
    fromMenu.loadSlot(1);

    SaveGame fromScreen;
    writeGameFile(fromScreen.folder.path(), "save1.dat", " 12 \r\n");
    // The load screen is reached by ticking the window and pressing the load button. On that
    // screen NewGameImage_Click loads slot 1, as the next test shows for each button.
    for (int i = 0; i < 4; ++i)
        fromScreen.tick();
    fromScreen.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
    ASSERT_TRUE(fromScreen->state.loadScreenMode);
    fromScreen.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    ASSERT_FALSE(fromScreen.host.programEnded());
    EXPECT_FALSE(fromScreen->state.loadScreenMode);
    EXPECT_TRUE(fromScreen->ui.NewGameImage->isHidden());

    for (SaveGame* w : {&fromMenu, &fromScreen}) {
        EXPECT_EQ((*w)->ui.lblSel[0]->caption(), QStringLiteral("left"));
        EXPECT_EQ((*w)->ui.lblSel[1]->caption(), QStringLiteral("right"));
        EXPECT_EQ((*w)->state.savePoint, 12);
        EXPECT_EQ((*w)->state.choiceLines[0], "Skip");
    }
    // Answering goes on after the choice.
    fromMenu.answer(1);
    EXPECT_EQ(fromMenu.message(), "xp 7\r\nbetween\r\n");
}

TEST(Load, EachTitleButtonLoadsItsSlotOnTheLoadScreen)
{
    // Index k holds the title button that loads slot k while the load screen is up; index 0 is
    // unused.
    const Handler buttons[] = {nullptr,
                               &MainWindow::NewGameImage_Click, &MainWindow::LoadGameImage_Click,
                               &MainWindow::CGImage_Click,      &MainWindow::SceneImage_Click,
                               &MainWindow::MusicImage_Click,   &MainWindow::AnimeImage_Click};
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        SaveGame w;
        writeGameFile(w.folder.path(), "save" + std::to_string(k) + ".dat", " 7 \r\n");
        w->state.loadScreenMode = true;
        w.run("button", buttons[k]);
        EXPECT_EQ(w->ui.lblSel[0]->caption(), QStringLiteral("up"));
        EXPECT_FALSE(w->state.loadScreenMode);
    }
}

TEST(Load, WithoutItsSavePointNothingIsShown)
{
    SaveGame w;
    w->ui.lblSel[0]->setCaption(QStringLiteral("old"));
    // No line of the story names save point 99, so the scan runs to the end of the file and shows
    // nothing new.
    writeGameFile(w.folder.path(), "save1.dat", " 99 \r\n");
    w.loadSlot(1);
    ASSERT_FALSE(w.host.programEnded());
    EXPECT_TRUE(w->scenario.isOpen());
    EXPECT_TRUE(w->scenario.atEnd());
    EXPECT_EQ(w->ui.lblSel[0]->caption(), QStringLiteral("old"));
    EXPECT_TRUE(w->ui.imgAhead->isHidden());
}

TEST(Load, ASlotThatCannotBeLoadedIsRefusedWithABeep)
{
    const std::pair<const char*, const char*> slotFiles[] = {
        {"missing", nullptr},  {"empty", ""},           {"blank lines", "\r\n\r\n"},
        {"text", "twelve\r\n"}, {"out of range", " 40000 \r\n"}, {"a fraction", "1.5\r\n"}};
    for (const auto& [name, bytes] : slotFiles) {
        SCOPED_TRACE(name);
        SaveGame w;
        w.newGame();
        const std::string page = w.message();
        const int beeps = w.host.beeps;
        const bool titleMode = w->state.titleMode;
        if (bytes)
            writeGameFile(w.folder.path(), "save5.dat", bytes);
        w.loadSlot(5);
        EXPECT_EQ(w.host.beeps, beeps + 1);
        EXPECT_FALSE(w.host.programEnded());
        EXPECT_TRUE(w->scenario.isOpen());
        EXPECT_EQ(w->state.titleMode, titleMode);
        EXPECT_FALSE(w->state.gameMode);
        EXPECT_EQ(w.message(), page);
        EXPECT_EQ(w->state.savePoint, 12);
        EXPECT_NE(w.stageColour(), frontEndColour("data/nowload.jpg"));
    }
}

TEST(Load, DuplicateSavePointsResumeAtTheFirst)
{
    FrontEndWindow w(".p 3\r\n.s\r\nSkip\r\nfirst\r\nSkip\r\nx\r\n-\r\n.p 3\r\n.s\r\nSkip\r\nsecond\r\nSkip\r\ny\r\n-\r\n"
                     ".p 012\r\n.s\r\nSkip\r\nzero\r\nSkip\r\nz\r\n-\r\n");
    w.load();
    writeGameFile(w.folder.path(), "save1.dat", " 3 \r\n");
    w.run("load1", &MainWindow::load1_Click);
    EXPECT_EQ(w->ui.lblSel[0]->caption(), QStringLiteral("first"));
    // Save points compare as text: 12 does not match ".p 012". The scan therefore runs to the end
    // of the file, and the caption from the previous load stays.
    writeGameFile(w.folder.path(), "save1.dat", " 12 \r\n");
    w.run("load1", &MainWindow::load1_Click);
    EXPECT_EQ(w->ui.lblSel[0]->caption(), QStringLiteral("first"));
    EXPECT_TRUE(w->scenario.atEnd());
}

// Looping music started by the read-on after the save point (a "y", or the title music
// that an end command brings) takes the load over, as the game's endless music poll did:
// the load's last steps (choice labels shown, message label hidden) are not done. The
// story is not left "being positioned", so its later choices answer.
TEST(Load, LoopingMusicAfterTheSavePointTakesTheLoadOver)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a looping piece", ".p 4\r\n.y m.mid\r\n.s\r\nSkip\r\nyes\r\nSkip\r\nno\r\n-\r\n"},
        {"the end command", ".p 4\r\n.E\r\n"},
    };
    for (const auto& [what, script] : cases) {
        SCOPED_TRACE(what);
        FrontEndWindow w(script);
        // The looping case needs its music file to exist in the game folder.
        writeGameFile(w.folder.path(), "m.mid", miditest::pianoPiece(2));
        writeGameFile(w.folder.path(), "save1.dat", " 4 \r\n");
        w.startAndOpen();
        w->state.bgmSetting = 1;
        w.run("load1", &MainWindow::load1_Click);
        ASSERT_FALSE(w.host.programEnded());
        EXPECT_FALSE(w->state.loadingGame);
        // The message label still covers the choice labels.
        EXPECT_FALSE(w->ui.Label1->isHidden());
    }
}

} // namespace
