/*
 * Tests the music room and movie gallery. Both use the MusicBack and MusicGo buttons to step
 * through a list, with Label1 showing the current entry. The Extras fixture opens every extra and
 * writes list.dat and animelist.dat only when given bytes, so an empty argument stands for a
 * missing file. Further tests check that a bad list only brings up a box naming the file, and
 * which MCI strings and movie-control settings play, stop and back produce.
 */
#include <gtest/gtest.h>

#include "support/front_end_game.h"

namespace {

// A title menu with every extra open and the two list files given.
struct Extras : FrontEndWindow {
    Extras(const std::string& musicList, const std::string& movieList)
        : FrontEndWindow("x\r\n", "4\r\n1\r\n1\r\n1\r\n1\r\n")
    {
        if (!musicList.empty())
            writeGameFile(folder.path(), "list.dat", musicList);
        if (!movieList.empty())
            writeGameFile(folder.path(), "animelist.dat", movieList);
        startAndOpen();
    }
    void previous() { run("MusicBack_Click", &MainWindow::MusicBack_Click); }
    void next() { run("MusicGo_Click", &MainWindow::MusicGo_Click); }
    QString shown() const { return window->ui.Label1->caption(); }
};

TEST(MusicRoom, SteppingThroughTheTitles)
{
    // Three entries: a CP932-encoded title, a plain "01", and a quoted "0 2 " whose quotes are
    // stripped and whose inner and trailing spaces are kept.
    Extras e("3\r\n" + platform::toCp932("トキワのテーマ") + "\r\n01\r\n\"0 2 \"\r\n", "");
    e.run("MusicImage_Click", &MainWindow::MusicImage_Click);
    ASSERT_FALSE(e.host.programEnded());
    EXPECT_TRUE(e->state.musicRoomMode);
    EXPECT_EQ(e.shown(), QStringLiteral("トキワのテーマ"));
    EXPECT_FALSE(e->ui.MusicStop->isHidden());
    // Previous on the first entry stays at 1; Next on the last entry (253) stays at 3.
    e.previous();
    EXPECT_EQ(e->state.musicIndex, 1);
    e.next();
    e.next();
    EXPECT_EQ(e.shown(), QStringLiteral("0 2 "));
    e.next();
    EXPECT_EQ(e->state.musicIndex, 3);
    e.previous();
    EXPECT_EQ(e.shown(), QStringLiteral("01"));
}

TEST(MusicRoom, ACountOfZeroStepsNowhere)
{
    // With no entries, neither button moves the index off 1.
    Extras e("0\r\n", "");
    e.run("MusicImage_Click", &MainWindow::MusicImage_Click);
    ASSERT_TRUE(e->state.musicRoomMode);
    e.next();
    e.previous();
    EXPECT_EQ(e->state.musicIndex, 1);
}

TEST(MovieGallery, SteppingThroughTheEntries)
{
    Extras e("", "2\r\n\"op\"\r\n\"ed\"\r\n");
    e.run("AnimeImage_Click", &MainWindow::AnimeImage_Click);
    ASSERT_FALSE(e.host.programEnded());
    EXPECT_TRUE(e->state.movieGalleryMode);
    EXPECT_EQ(e.shown(), QStringLiteral("op"));
    e.next();
    EXPECT_EQ(e.shown(), QStringLiteral("ed"));
    e.next();
    EXPECT_EQ(e->state.movieIndex, 2);
    // Back leaves every flag but the title's cleared.
    e.run("SystemBack_Click", &MainWindow::SystemBack_Click);
    EXPECT_TRUE(e->state.titleMode);
    EXPECT_FALSE(e->state.movieGalleryMode);
}

TEST(ExtrasLists, ABadListKeepsTheRoomClosedAndSaysWhy)
{
    using Handler = void (MainWindow::*)();
    struct Case {
        const char* file;
        std::string bytes;
        Handler open;
    };
    // 101 movie entries, refused below alongside a music list of 11, a declared 3 with only 2
    // lines, a non-numeric count and a missing file.
    std::string tooManyMovies = "101\r\n";
    for (int i = 0; i < 101; ++i)
        tooManyMovies += "m\r\n";
    const Case cases[] = {
        {"list.dat", "", &MainWindow::MusicImage_Click},
        {"list.dat", "11\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\n", &MainWindow::MusicImage_Click},
        {"list.dat", "3\r\na\r\nb\r\n", &MainWindow::MusicImage_Click},
        {"list.dat", "three\r\n", &MainWindow::MusicImage_Click},
        {"animelist.dat", "", &MainWindow::AnimeImage_Click},
        {"animelist.dat", tooManyMovies, &MainWindow::AnimeImage_Click},
        {"animelist.dat", "2\r\nop\r\n", &MainWindow::AnimeImage_Click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.bytes.substr(0, 12));
        Extras e(std::string(c.file) == "list.dat" ? c.bytes : "",
                 std::string(c.file) == "animelist.dat" ? c.bytes : "");
        // Kept to show that a refused room leaves the title text in Label1 untouched.
        const QString before = e.shown();
        e.run("open", c.open);
        EXPECT_FALSE(e.host.programEnded());
        ASSERT_EQ(e.host.boxes.size(), 1u);
        EXPECT_TRUE(e.host.boxes[0].text.contains(QString::fromUtf8(c.file)))
            << e.host.boxes[0].text.toStdString();
        EXPECT_TRUE(e->state.titleMode);
        EXPECT_FALSE(e->state.musicRoomMode || e->state.movieGalleryMode);
        EXPECT_EQ(e.shown(), before);
    }
}

} // namespace

namespace {

// Collects the command of every MCI log entry from index `from` on, so a test sees only what one
// handler sent.
std::vector<std::string> sentSince(MainWindow& w, std::size_t from)
{
    std::vector<std::string> sent;
    for (std::size_t i = from; i < w.mci().log().size(); ++i)
        sent.push_back(w.mci().log()[i].command);
    return sent;
}

TEST(MusicRoom, PlayStopAndBackSendTheirMciStrings)
{
    Extras e("2\r\nsong\r\nother\r\n", "");
    writeGameFile(e.folder.path(), "midi/song.mid", miditest::pianoPiece(2));
    e.run("MusicImage_Click", &MainWindow::MusicImage_Click);
    // The expected open string joins the game root with a backslashed midi path and names the
    // device MIDI1, which the other commands use.
    const std::string song = "Open \"" + e->gameFolder().root().string() + "\\midi\\song.mid\" alias MIDI1";

    std::size_t mark = e->mci().log().size();
    // Play first stops and closes MIDI1 even though nothing is open yet, then opens the file, asks
    // its length and plays with notify.
    e.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    EXPECT_EQ(sentSince(*e, mark), (std::vector<std::string>{"Stop MIDI1", "Close MIDI1", song,
                                                              "Status MIDI1 length",
                                                              "Play MIDI1 from 0 notify"}));
    mark = e->mci().log().size();
    // A second Play sends the same five strings again.
    e.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    EXPECT_EQ(sentSince(*e, mark).size(), 5u);
    EXPECT_EQ(e->mci().log().back().reply, "");

    mark = e->mci().log().size();
    e.run("MusicStop_Click", &MainWindow::MusicStop_Click);
    EXPECT_EQ(sentSince(*e, mark), (std::vector<std::string>{"Stop MIDI1", "Close MIDI1"}));

    mark = e->mci().log().size();
    e.run("SystemBack_Click", &MainWindow::SystemBack_Click);
    EXPECT_TRUE(e->state.titleMode);
    const std::vector<std::string> back = sentSince(*e, mark);
    // Back may send more afterwards; only its first two strings are fixed.
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back[0], "Stop MIDI1");
    EXPECT_EQ(back[1], "Close MIDI1");
    EXPECT_FALSE(e.host.programEnded());
}

TEST(MovieGallery, BackStopsAndClosesTheMovieControl)
{
    Extras e("", "1\r\n\"op\"\r\n");
    writeGameFile(e.folder.path(), "avi/op.mpg", std::string(64, 'x'));
    e.run("AnimeImage_Click", &MainWindow::AnimeImage_Click);
    // A stop with no movie open changes nothing.
    e.run("MusicStop_Click", &MainWindow::MusicStop_Click);
    // Stopping in the movie gallery with nothing open leaves the control not ready.
    EXPECT_EQ(e->MMControl1.Mode(), platform::MultimediaControl::modeNotReady);
    e.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    // Play fills in the movie control's file name from the game root and the avi folder, with the
    // device type mpegvideo.
    EXPECT_EQ(e->MMControl1.FileName, e->gameFolder().root().string() + "\\avi\\op.mpg");
    EXPECT_EQ(e->MMControl1.DeviceType, "mpegvideo");
    e.run("SystemBack_Click", &MainWindow::SystemBack_Click);
    EXPECT_TRUE(e->state.titleMode);
    EXPECT_FALSE(e->state.movieGalleryMode);
    EXPECT_EQ(e->MMControl1.Mode(), platform::MultimediaControl::modeNotReady);
    EXPECT_FALSE(e.host.programEnded());
}

} // namespace
