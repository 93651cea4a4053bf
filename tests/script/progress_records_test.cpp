/*
 * Tests the progress records kept by commands: completion flags written to endlist.dat by .f, save
 * points set by .p, replay-ending scene markers set by .h, and the scene titles read from
 * Scenelist.dat. Flag and save-point commands read on, so these scripts run them during newGame.
 * Bad arguments or bad files end the program behind one file-error box.
 */
#include <gtest/gtest.h>

#include "support/front_end_game.h"

namespace {

TEST(ProgressRecords, CompletionFlagIsWrittenWithTheCountThatWasRead)
{
    // count is the flag count the window takes as read; file is the expected endlist.dat
    // afterwards.
    struct Case {
        std::uint8_t count;
        std::string commands;
        std::string file;
    };
    // The file always starts as 4 and four zeros, and the write puts the window's count first,
    // then that many flags. Count 4 with .f 2 gives 4,0,1,0,0, and a repeated .f 2 changes
    // nothing. Count 2 with .f 4 writes 2,0,0, and count 0 writes just 0.
    const Case cases[] = {
        {4, ".f 2\r\n", "4\r\n0\r\n1\r\n0\r\n0\r\n"},
        {4, ".f 2\r\n.f 2\r\n", "4\r\n0\r\n1\r\n0\r\n0\r\n"},
        {2, ".f 4\r\n", "2\r\n0\r\n0\r\n"},
        {0, ".f 1\r\n", "0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        ScenarioWindow w(c.commands + "end\r\n.\r\n");
        writeGameFile(w.folder.path(), "endlist.dat", "4\r\n0\r\n0\r\n0\r\n0\r\n");
        // Set before newGame, because the .f lines run inside it.
        w->state.endingFlagCount = c.count;
        w.newGame();
        ASSERT_FALSE(w.host.programEnded());
        EXPECT_EQ(w.message(), "end\r\n");
        EXPECT_EQ(readGameFile(w.folder.path(), "endlist.dat"), c.file);
    }
    ScenarioWindow w(".f 4\r\n");
    w->state.endingFlagCount = 2;
    w.newGame();
    // Flag 4 is still set in memory even though count 2 leaves it out of the file.
    EXPECT_EQ(w->state.endingFlags[4], 1);
}

TEST(ProgressRecords, BadArgumentsAreTheFileErrorStop)
{
    // Flag numbers outside 1 to 4, non-numbers, a missing argument, 40000 and a fractional save
    // point each end the program.
    const char* const commands[] = {".f 5", ".f 0", ".f x", ".f", ".p abc", ".p 40000",
                                    ".p 1.5"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        ScenarioWindow w(std::string(command) + "\r\n");
        // With count 4 the flag count itself is valid, so only the argument can be at fault.
        w->state.endingFlagCount = 4;
        w.newGame();
        ASSERT_EQ(w.host.boxes.size(), 1u);
        EXPECT_EQ(w.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
        EXPECT_TRUE(w.host.programEnded());
    }
}

TEST(ProgressRecords, AFlagCountAboveFourFailsAndKeepsTheFile)
{
    ScenarioWindow w(".f 1\r\n");
    writeGameFile(w.folder.path(), "endlist.dat", "5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    // A count of 5 exceeds the four flags, so the write fails and the file keeps its old bytes.
    w->state.endingFlagCount = 5;
    w.newGame();
    EXPECT_TRUE(w.host.programEnded());
    EXPECT_EQ(readGameFile(w.folder.path(), "endlist.dat"), "5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST(ProgressRecords, SavePointIsTheLastOnePassed)
{
    // newGame runs the three .p lines before stopping at x, so -5 wins, which shows negatives are
    // accepted; the click then passes the last .p 7.
    ScenarioWindow w(".p 12\r\n.p 7\r\n.p -5\r\nx\r\n.\r\n.p 7\r\n");
    w.newGame();
    EXPECT_EQ(w->state.savePoint, -5);
    w.click();
    EXPECT_EQ(w->state.savePoint, 7);
}

TEST(ProgressRecords, SceneMarkersEndTheReplayAtTheNextMarker)
{
    FrontEndWindow w("x\r\n.\r\n.h 5\r\nin scene\r\n.\r\n.h 4\r\nafter\r\n.\r\n");
    w.newGame();
    w->state.sceneReplayMode = true;
    w->state.gameMode = true;
    // With replayMarker 3, the test shows .h 5 being passed over and .h 4 ending the scene.
    w->state.replayMarker = 3;
    // The button starts shown and enabled so that its hiding can be observed.
    w->ui.imgAhead->show();
    w->ui.imgAhead->setEnabled(true);
    w.click();
    // Another marker: passed over, with the read-on button hidden.
    EXPECT_EQ(w.message(), "in scene\r\n");
    EXPECT_TRUE(w->ui.imgAhead->isHidden());
    EXPECT_TRUE(w->state.sceneReplayMode);
    w.click();
    // The marker after the scene: back to the title, nothing more read.
    ASSERT_FALSE(w.host.programEnded());
    EXPECT_NE(w.message(), "after\r\n");
    EXPECT_FALSE(w->state.sceneReplayMode);
    EXPECT_FALSE(w->state.gameMode);
    EXPECT_TRUE(w->state.titleMode);
}

TEST(ProgressRecords, SceneListIsRead)
{
    TestWindow w;
    // The first line is the count; the quoted title keeps its comma and loses its quotes.
    writeGameFile(w.folder.path(), "Scenelist.dat", "2\r\n\"Opening, morning\"\r\nLibrary\r\n");
    w->runHandler("test", [&] { w->ReadSceneList(); });
    EXPECT_FALSE(w.host.programEnded());
    EXPECT_EQ(w->state.sceneCount, 2);
    EXPECT_EQ(w->state.sceneTitles[1], "Opening, morning");
    EXPECT_EQ(w->state.sceneTitles[2], "Library");
    // listIndex ends one past the last title read: two titles give 3.
    EXPECT_EQ(w->state.listIndex, 3);
}

TEST(ProgressRecords, BadSceneListsAreFatal)
{
    std::string tooMany = "101\r\n";
    for (int i = 0; i < 101; ++i)
        tooMany += "t\r\n";
    // A count larger than the titles present, a count of 101, and a non-numeric count each fail,
    // and each box names the file.
    const std::string cases[] = {"3\r\na\r\nb\r\n", tooMany, "many\r\n"};
    for (const std::string& bytes : cases) {
        TestWindow w;
        writeGameFile(w.folder.path(), "Scenelist.dat", bytes);
        w->runHandler("test", [&] { w->ReadSceneList(); });
        EXPECT_TRUE(w.host.programEnded());
        EXPECT_TRUE(w.host.boxes.at(0).text.contains("Scenelist.dat"))
            << w.host.boxes.at(0).text.toStdString();
    }
    // No Scenelist.dat at all is reported the same way.
    TestWindow missing;
    missing->runHandler("test", [&] { missing->ReadSceneList(); });
    EXPECT_TRUE(missing.host.boxes.at(0).text.contains("Scenelist.dat"));
}

} // namespace
