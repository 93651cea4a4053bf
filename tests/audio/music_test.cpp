#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/mci/midi_file.h"
#include "support/front_end_game.h"

namespace {

std::vector<std::string> commands(MainWindow& w)
{
    std::vector<std::string> sent;
    for (const platform::LogEntry& entry : w.mci().log())
        sent.push_back(entry.command);
    return sent;
}

std::string openCommand(MainWindow& w, const std::string& relative)
{
    return "Open \"" + w.gameFolder().root().string() + "\\" + relative + "\" alias MIDI1";
}

// Renders the mixer by hand, as the sound device would, for the given milliseconds.
void render(MainWindow& w, int milliseconds)
{
    std::vector<float> buffer(2 * 1024);
    for (int done = 0; done < milliseconds * 44100 / 1000; done += 1024)
        w.mixer().render(buffer.data(), 1024);
}

struct MusicGame : FrontEndWindow {
    explicit MusicGame(const std::string& script = "x\r\n.\r\n") : FrontEndWindow(script)
    {
        writeGameFile(folder.path(), "midi/01.mid", miditest::pianoPiece(2));
        load();
        window->mci().clearLog();
    }
};

TEST(Music, PlayingOnceSendsItsCommandsInOrder)
{
    MusicGame g;
    g->runHandler("x", [&] { g->SoundBGM("midi\\01.mid"); });
    EXPECT_EQ(commands(*g), (std::vector<std::string>{"Close MIDI1", openCommand(*g, "midi\\01.mid"),
                                                       "Play MIDI1"}));
    EXPECT_EQ(g->state.bgmName, "midi\\01.mid");
    EXPECT_FALSE(g->state.midiOpen);

    g->state.midiOpen = true;
    g->mci().clearLog();
    g->runHandler("x", [&] { g->SoundBGM("midi\\01.mid"); });
    EXPECT_EQ(commands(*g),
              (std::vector<std::string>{"Stop MIDI1", "Close MIDI1", "Close all",
                                        openCommand(*g, "midi\\01.mid"), "Play MIDI1"}));
}

TEST(Music, StopAllSoundClosesOpenMusicOnly)
{
    MusicGame g;
    g->runHandler("stop", [&] { g->StopAllSound(); });
    EXPECT_TRUE(commands(*g).empty());
    g->state.midiOpen = true;
    g->runHandler("stop", [&] { g->StopAllSound(); });
    EXPECT_EQ(commands(*g), (std::vector<std::string>{"Stop MIDI1", "Close MIDI1"}));
    EXPECT_EQ(g->state.mciCommand, "Close all");
}

TEST(Music, OnlyStatusQueriesReturnTheirReply)
{
    MusicGame g;
    g->runHandler("x", [&] { g->SoundBGM("midi\\01.mid"); });
    std::string status, play;
    g->runHandler("q", [&] {
        status = g->SendMciCommand("STATUS MIDI1 length");
        play = g->SendMciCommand("Play MIDI1");
    });
    EXPECT_EQ(status, "1000");
    EXPECT_EQ(play, "");
}

TEST(Music, TheTitleMusicLoopsThroughThePoll)
{
    MusicGame g;
    for (int i = 0; i < 4; ++i)
        g.tick();
    const std::string title = "midi\\" + platform::toCp932("トキワのテーマ") + ".mid";
    EXPECT_EQ(commands(*g), (std::vector<std::string>{openCommand(*g, title), "Status MIDI1 length",
                                                       "Play MIDI1 from 0 notify"}));
    EXPECT_TRUE(g->state.midiOpen);
    EXPECT_EQ(g->state.bgmLength, 2000);

    // While it plays the poll restarts nothing; once it has ended, the poll restarts it.
    g->mci().clearLog();
    render(*g, 500);
    g->runHandler("poll", [&] { g->KeepBgmLooping(); });
    EXPECT_EQ(commands(*g), std::vector<std::string>{"Status MIDI1 mode"});
    render(*g, 1600);
    g->mci().clearLog();
    g->runHandler("poll", [&] { g->KeepBgmLooping(); });
    EXPECT_EQ(commands(*g), (std::vector<std::string>{"Status MIDI1 mode", "Play MIDI1 from 0 notify"}));
    EXPECT_EQ(g->mci().log()[0].reply, "stopped");
    g->mci().clearLog();
    render(*g, 100);
    g->runHandler("poll", [&] { g->KeepBgmLooping(); });
    EXPECT_EQ(commands(*g), std::vector<std::string>{"Status MIDI1 mode"});
    EXPECT_EQ(g->mci().log()[0].reply, "playing");

    // After the music is stopped and closed the poll finds nothing to restart.
    g->runHandler("stop", [&] { g->StopAllSound(); });
    g->mci().clearLog();
    g->runHandler("poll", [&] { g->KeepBgmLooping(); });
    ASSERT_EQ(commands(*g), std::vector<std::string>{"Status MIDI1 mode"});
    EXPECT_NE(g->mci().log()[0].reply, "stopped");
}

TEST(Music, BackFromTheLoadScreenReplaysTheOpenTitleMusic)
{
    MusicGame g;
    for (int i = 0; i < 4; ++i)
        g.tick();
    g.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
    g->mci().clearLog();
    g.run("EndImage_Click", &MainWindow::EndImage_Click);
    ASSERT_EQ(g->mci().log().size(), 3u);
    EXPECT_NE(g->mci().log()[0].reply, ""); // the second open is refused
    EXPECT_EQ(g->mci().log()[1].reply, "2000");
    EXPECT_EQ(g->mci().log()[2].command, "Play MIDI1 from 0 notify");
    EXPECT_FALSE(g.host.programEnded());
}

TEST(Music, AMissingLoopingPieceIsAnErrorOnlyUnderTheScriptReader)
{
    MusicGame title;
    QFile::remove(title.folder.path() + "/midi/トキワのテーマ.mid");
    for (int i = 0; i < 4; ++i)
        title.tick();
    EXPECT_FALSE(title.host.programEnded());
    EXPECT_FALSE(title->ui.NewGameImage->isHidden());

    MusicGame script("x\r\n.\r\n.y midi\\none.mid\r\n");
    script->state.bgmSetting = 1;
    script.newGame();
    script.click();
    ASSERT_EQ(script.host.boxes.size(), 1u);
    EXPECT_EQ(script.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
    EXPECT_TRUE(script.host.programEnded());
}

TEST(Music, LoopingMusicFromTheScriptStopsTheClick)
{
    MusicGame g("x\r\n.\r\n.y midi\\01.mid\r\nafter\r\n.\r\n");
    g->state.bgmSetting = 1;
    g.newGame();
    g.click();
    EXPECT_EQ(g.message(), "x\r\n");
    EXPECT_TRUE(g->state.midiOpen);
    EXPECT_EQ(g->mci().log().back().command, "Play MIDI1 from 0 notify");
    g.click();
    EXPECT_EQ(g.message(), "after\r\n");
}

TEST(Music, EveryExitSendsItsMciStrings)
{
    MusicGame end;
    end.run("EndMenu_Click", &MainWindow::EndMenu_Click);
    EXPECT_EQ(commands(*end), std::vector<std::string>{"Close MIDI1"});
    EXPECT_EQ(end->state.mciCommand, "Close all");
    EXPECT_FALSE(end->state.mciReply.empty()); // the failure reply, ignored

    MusicGame close;
    close->state.midiOpen = true;
    close.run("Form_Unload", &MainWindow::Form_Unload);
    EXPECT_EQ(commands(*close), (std::vector<std::string>{"Stop MIDI1", "Close MIDI1"}));
}

// The end of a piece reaches the music poll by itself: the audio side reports it, the
// report arrives as a queued call, and the poll restarts the piece. A piece started once by
// "x" repeats the same way once a looping start has set the poll running.
TEST(Music, TheEndOfAPieceReachesThePollByItsEvent)
{
    MusicGame g("x\r\n.\r\n.x midi\\01.mid\r\nplaying\r\n.\r\n");
    for (int i = 0; i < 4; ++i)
        g.tick(); // the title music starts the poll
    g->state.bgmSetting = 1;
    g.newGame();
    g.click();
    ASSERT_EQ(g.message(), "playing\r\n");
    g->mci().clearLog();
    render(*g, 2100);
    EXPECT_TRUE(commands(*g).empty()); // nothing happens before the queued call runs
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(commands(*g),
              (std::vector<std::string>{"Status MIDI1 mode", "Play MIDI1 from 0 notify"}));
    g->mci().clearLog();
    render(*g, 100);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(g->mci().send("status MIDI1 mode"), "playing");
    EXPECT_EQ(commands(*g), std::vector<std::string>{"status MIDI1 mode"});
}

// The music setting decides only whether later music commands play: turning it off leaves
// the piece that plays alone.
TEST(Music, TurningMusicOffLeavesThePlayingPieceAlone)
{
    MusicGame g("x\r\n.\r\n.x midi\\01.mid\r\nplaying\r\n.\r\n.x midi\\01.mid\r\nafter\r\n.\r\n");
    g->state.bgmSetting = 1;
    g.newGame();
    g.click();
    g->mci().clearLog();
    g.run("BgmOff_Click", &MainWindow::BgmOff_Click);
    EXPECT_TRUE(commands(*g).empty());
    EXPECT_EQ(g->mci().send("status MIDI1 mode"), "playing");
    g.click(); // the next music command is a stopping point now
    EXPECT_EQ(g.message(), "playing\r\n");
    EXPECT_EQ(commands(*g), std::vector<std::string>{"status MIDI1 mode"});
}

// A piece with a tempo change every 10 ticks loops on its last tick: the end reaches the poll
// by its queued call, and each pass, synthesized or played back, starts again within one
// buffer of the end its tempo map gives.
TEST(Music, ALoopingPieceStartsAgainWithinABufferOfItsEndAtEveryPass)
{
    FrontEndWindow g;
    const std::string piece = miditest::denseTempoPiece(12);
    writeGameFile(g.folder.path(), "midi/トキワのテーマ.mid", piece);
    g.load();
    for (int i = 0; i < 4; ++i)
        g.tick(); // the title music starts, and the poll with it
    const std::int64_t end = platform::readMidiSong(piece, 44100)->endFrame;
    std::vector<float> buffer(2 * 1024);
    std::int64_t frames = 0;
    std::int64_t passStart = 0;
    int passes = 0;
    g->mci().clearLog();
    while (passes < 4 && frames < 10 * end) {
        g->mixer().render(buffer.data(), 1024);
        frames += 1024;
        QCoreApplication::sendPostedEvents();
        if (!commands(*g).empty() && commands(*g).back() == "Play MIDI1 from 0 notify") {
            SCOPED_TRACE(passes);
            EXPECT_GE(frames - passStart, end);
            EXPECT_LT(frames - passStart, end + 1024);
            passStart = frames;
            ++passes;
        }
        g->mci().clearLog();
    }
    EXPECT_EQ(passes, 4);
}

} // namespace

