#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <fstream>

#include "platform/files/write_behind.h"
#include "platform/mci/midi_bytes.h"
#include "stage/stage_fixture.h"
#include "support/test_window.h"

namespace {

TEST(ErrorModel, AnErrorInAHandlerIsReportedAndEndsTheProgram)
{
    TestWindow window;
    int ranAfterEnd = 0;
    window->runHandler("test", [] { throw platform::FileNotFoundError("File not found: \"\\x\""); });
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_EQ(window.host.boxes[0].text, QStringLiteral("File not found: \"\\x\""));
    EXPECT_EQ(window.host.boxes[0].icon, platform::MessageIcon::Critical);
    EXPECT_TRUE(window.host.programEnded());

    // Once the program has ended no further handler runs.
    window->runHandler("later", [&] { ++ranAfterEnd; });
    EXPECT_EQ(ranAfterEnd, 0);
}

TEST(ErrorModel, ArrayBoundsAreErrorsNotStrayWrites)
{
    TestWindow window;
    window->runHandler("test", [&] { window->state.endingFlags[5] = 1; });
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_TRUE(window.host.boxes[0].text.contains("5"));
    EXPECT_TRUE(window.host.programEnded());
}

TEST(ErrorModel, ScriptErrorStopShowsTheFileErrorBoxAndClosesTheScenario)
{
    TestWindow window;
    window->state.scriptFile = 1;
    bool after = false;
    window->runHandler("test", [&] {
        window->withScriptErrorStop([] { throw platform::ValueError("bad number \"x\""); });
        after = true;
    });
    EXPECT_FALSE(after);
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_EQ(window.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
    EXPECT_EQ(window.host.boxes[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(window.host.boxes[0].text, QStringLiteral("bad number \"x\""));
    EXPECT_EQ(window->state.scriptFile, 0);
    EXPECT_TRUE(window.host.programEnded());
}

TEST(ErrorModel, NothingEscapesIntoTheEventLoop)
{
    TestWindow window;
    window->runHandler("test", [] { throw std::runtime_error("boom"); });
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_TRUE(window.host.boxes[0].text.contains("boom"));
}

} // namespace

namespace {

// Every way the program ends, and the status it ends with: 1 after an error was reported,
// 0 otherwise.
struct EndCase {
    const char* what;
    std::function<void(ScenarioWindow&)> end;
    int status;
    bool reported;
};

TEST(ErrorModel, TheProgramEndsWithStatusOneAfterAnErrorAndZeroOtherwise)
{
    const EndCase cases[] = {
        {"the script's error stop",
         [](ScenarioWindow& w) {
             QFile::remove(w.folder.path() + "/datafile");
             w.newGame();
         },
         1, true},
        {"an error in another handler",
         [](ScenarioWindow& w) {
             w->runHandler("test", [] { throw platform::FileNotFoundError("File not found"); });
         },
         1, true},
        {"a record write that failed on the writer's thread",
         [](ScenarioWindow& w) {
             // The slot is a folder with something in it: the rename that puts the new
             // file in place, which the writer's thread does, fails.
             writeGameFile(w.folder.path(), "save1.dat/keep", "x");
             w->runHandler("save1_Click", [&] { w->save1_Click(); });
             w->gameFolder().writeBehind()->finish();
             QCoreApplication::sendPostedEvents();
         },
         1, true},
        {"the close box", [](ScenarioWindow& w) { w->close(); }, 0, false},
        {"おわり",
         [](ScenarioWindow& w) { w->runHandler("EndMenu_Click", [&] { w->EndMenu_Click(); }); },
         0, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioWindow w("a\r\n.\r\n", true);
        c.end(w);
        EXPECT_TRUE(w.host.programEnded());
        EXPECT_EQ(w.host.exitStatus(), c.status);
        EXPECT_EQ(w.host.boxes.size(), c.reported ? 1u : 0u);
    }
}

// Once the program has decided to end on an error, nothing else reports or plays while its
// box is up: the timers stop, the music and the movie stop where they are, and no later
// event (a tick, the music poll, a record write that failed meanwhile) gets in.
TEST(ErrorModel, WhileTheLastBoxIsUpNothingElseReportsOrPlays)
{
    ScenarioWindow w("a\r\n.\r\n.x m.mid\r\n.a 1\r\n.l m.mpg\r\n.f 9\r\n");
    writeGameFile(w.folder.path(), "m.mid", miditest::pianoPiece(8));
    std::ifstream movie(VNPLAYER_SOURCE_DIR "/tests/fixtures/movies/tone.mpg", std::ios::binary);
    writeGameFile(w.folder.path(), "m.mpg",
                  {std::istreambuf_iterator<char>(movie), std::istreambuf_iterator<char>()});
    writeStoryPicture(w.folder.path(), 1);
    writeStoryPicture(w.folder.path(), 2);
    w->state.bgmSetting = 1;
    w.newGame();
    std::vector<std::string> entered;
    w->handlerEntered = [&](const char* name) { entered.emplace_back(name); };
    bool checked = false;
    w.host.whileBoxIsUp = [&] {
        if (checked)
            return;
        checked = true;
        EXPECT_FALSE(w->ui.Timer1->enabled());
        EXPECT_FALSE(w->ui.Timer3->enabled());
        EXPECT_EQ(w->mci().send("status MIDI1 mode"), "stopped");
        EXPECT_EQ(w->MMControl1.Mode(), platform::MultimediaControl::modeStopped);
        std::vector<float> sound(2 * 1024, 1.0f);
        w->mixer().render(sound.data(), 1024);
        EXPECT_TRUE(std::all_of(sound.begin(), sound.end(), [](float v) { return v == 0; }));
        entered.clear();
        w->runHandler("Timer1_Timer", [&] { w->Timer1_Timer(); });
        w->runHandler("KeepBgmLooping", [&] { w->KeepBgmLooping(); });
        w->runHandler("RecordWrite", [] { throw platform::FileAccessError("disk full"); });
        EXPECT_TRUE(entered.empty());
    };
    // The transition and the repeating movie run, the music plays; then a completion flag
    // out of range stops the script.
    w.click();
    EXPECT_TRUE(checked);
    ASSERT_EQ(w.host.boxes.size(), 1u);
    EXPECT_EQ(w.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
    EXPECT_EQ(w.host.exitStatus(), 1);
}

} // namespace
