/*
 * Checks, for each script command, whether a click reads on past it or stops before it, using a
 * setup function to vary the window's state. Each table row builds a ScenarioWindow from a
 * three-page script with the command at the start of the second page. It then starts a new game,
 * runs the row's setup, clicks twice and compares the shown message. Further tests pin the movie
 * repeat timer, a choice met during a replay, the end command's return to the title, and how an
 * argument is cut from its line.
 */
#include <functional>
#include <gtest/gtest.h>

#include "stage/stage_fixture.h"
#include "support/front_end_game.h"

namespace {

// One table row: the command line, a setup applied after the new game and before the click, and
// the expected outcome.
struct RowCase {
    const char* command;
    std::function<void(MainWindow&)> setUp;
    // True when the first click shows the "after" page; false when the message stays on "before".
    bool readsOn;
};

// Keeps the state exactly as the new game left it.
void none(MainWindow&) {}
void allSoundOn(MainWindow& m)
{
    // Setting 1 for all three sound kinds; with it the .v, .n, .r and .x rows read on. The MIDI
    // piece is written so that .x m.mid has a file to open.
    m.state.seSetting = m.state.voiceSetting = m.state.bgmSetting = 1;
    const QString folder = QString::fromStdString(m.gameFolder().root().string());
    writeGameFile(folder, "m.mid", miditest::pianoPiece(2));
}
// Keeps the sound settings as the new game left them; every row using it expects a stop.
void allSoundOff(MainWindow&) {}
void soundTwo(MainWindow& m)
{
    // Setting 2 for all three sound kinds: .v and .r stop with it, just as with sound off.
    m.state.seSetting = m.state.voiceSetting = m.state.bgmSetting = 2;
}
void pictures(MainWindow& m)
{
    const QString folder = QString::fromStdString(m.gameFolder().root().string());
    // Story pictures 1 and 2 exist, so the .a to .d rows with argument 1 find their files.
    writeStoryPicture(folder, 1);
    writeStoryPicture(folder, 2);
}
// Timer3 is the one .l turns on and .k turns off (see MovieRepeatTimerFollowsKAndL); with it
// running, .k reads on and .l stops.
void repeating(MainWindow& m) { m.ui.Timer3->setEnabled(true); }
// A scene replay of marker 1 inside a game; the .h 5 row still reads on in this state.
void replay(MainWindow& m)
{
    m.state.sceneReplayMode = true;
    m.state.gameMode = true;
    m.state.replayMarker = 1;
}

// Each command line, the state it meets, and whether the click goes on past it.
const RowCase rowCases[] = {
    {".k", none, false},
    {".k", repeating, true},
    {".l m.mpg", none, true},
    {".l m.mpg", repeating, false},
    {".g m.mpg", none, true},
    {".a 1", pictures, true},
    {".b 1", pictures, true},
    {".c 1", pictures, true},
    {".d 1", pictures, true},
    {".v v.wav", allSoundOn, true},
    {".v v.wav", allSoundOff, false},
    {".v v.wav", soundTwo, false},
    {".n s.wav", allSoundOn, true},
    {".n s.wav", allSoundOff, false},
    {".r s.wav", allSoundOn, true},
    {".r s.wav", soundTwo, false},
    {".x m.mid", allSoundOn, true},
    {".x m.mid", allSoundOff, false},
    {".y m.mid", allSoundOn, false},
    {".y m.mid", allSoundOff, false},
    {".f 1", none, true},
    {".p 3", none, true},
    {".h 5", none, true},
    {".h 5", replay, true},
    {".q", none, true},
    {".e", none, true},
    {".*label", none, true},
    {".", none, false},
};

TEST(Dispatcher, EachRowReadsOnOrStops)
{
    for (const RowCase& c : rowCases) {
        SCOPED_TRACE(c.command);
        // newGame stops at the first page end, so "before" is shown and the command is the next
        // line the click reads.
        ScenarioWindow w(std::string("before\r\n.\r\n") + c.command + "\r\nafter\r\n.\r\nnext\r\n.\r\n");
        w.newGame();
        c.setUp(*w);
        w.click();
        // ASSERT aborts the whole test, not just this row, if a command ended the program.
        ASSERT_FALSE(w.host.programEnded());
        // A command that reads on replaces the message with "after"; one that stops leaves
        // "before" untouched.
        EXPECT_EQ(w.message(), c.readsOn ? "after\r\n" : "before\r\n");
        // A stop leaves the reader on the next line: the following click goes on from there.
        w.click();
        EXPECT_EQ(w.message(), c.readsOn ? "next\r\n" : "after\r\n");
    }
}

TEST(Dispatcher, MovieRepeatTimerFollowsKAndL)
{
    // .l and .k sit on separate pages, so each click runs exactly one of them.
    ScenarioWindow w("x\r\n.\r\n.l m.mpg\r\n.\r\n.k\r\n.\r\n");
    w.newGame();
    w.click();
    EXPECT_TRUE(w->ui.Timer3->enabled());
    w.click();
    EXPECT_FALSE(w->ui.Timer3->enabled());
}

TEST(Dispatcher, ChoiceDuringAReplayShowsNothingAndItsLinesAreReadAsText)
{
    // With no replay, the .s block would offer a choice; here it is only page text.
    ScenarioWindow w("x\r\n.\r\n.s\r\nSkip\r\nyes\r\nSkip\r\nno\r\n-\r\n.\r\n");
    w.newGame();
    replay(*w);
    w.click();
    // beeps counts host beeps; zero means no choice was put up.
    EXPECT_EQ(w.host.beeps, 0);
    EXPECT_EQ(w.message(), "x\r\n");
    w.click();
    EXPECT_EQ(w.message(), "Skip\r\nyes\r\nSkip\r\nno\r\n-\r\n");
}

TEST(Dispatcher, EndOfStoryReturnsToTheTitle)
{
    // All three modes start on, to show which ones .E clears.
    FrontEndWindow w("x\r\n.\r\n.E\r\nafter\r\n.\r\n");
    w->state.gameMode = true;
    w->state.cgGalleryMode = true;
    w->state.movieGalleryMode = true;
    w.newGame();
    w.click();
    EXPECT_FALSE(w.host.programEnded());
    EXPECT_TRUE(w->ui.imgAhead->isHidden());
    EXPECT_TRUE(w->ui.imgAhead->isEnabled());
    EXPECT_FALSE(w->scenario.isOpen());
    EXPECT_EQ(w->state.scriptFile, 0);
    EXPECT_TRUE(w->state.titleMode);
    EXPECT_FALSE(w->state.gameMode || w->state.cgGalleryMode);
    // The movie gallery mode is the one flag .E leaves as it was.
    EXPECT_TRUE(w->state.movieGalleryMode);
    // The file is closed: further clicks read nothing.
    const std::string title = w.message();
    w.click();
    EXPECT_EQ(w.message(), title);
}

TEST(Dispatcher, ArgumentIsTakenVerbatimFromTheThirdCharacter)
{
    // The second character is never looked at; trailing blanks stay part of the argument.
    ScenarioWindow w(".pX12\r\n.p 7 \r\n");
    w.newGame();
    ASSERT_FALSE(w.host.programEnded());
    // Both .p lines read on, so they run during newGame; the last one passed sets savePoint, here
    // 7 despite the surrounding blanks.
    EXPECT_EQ(w->state.savePoint, 7);
}

} // namespace
