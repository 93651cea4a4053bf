#include <gtest/gtest.h>

#include "platform/files/file_fixture.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/midi_bytes.h"
#include "platform/media/multimedia_control.h"
#include "shell/main_window.h"
#include "support/recording_host.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// The game builds its music and movie commands from its folder's real path, in quotes. A
// folder may be called anything the file system holds: the music and the movie play all
// the same, and the commands read as the game wrote them.

namespace {

std::string fixtureMovie()
{
    std::ifstream in(VNPLAYER_SOURCE_DIR "/tests/fixtures/movies/tone.mpg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 200-byte name with quotes and blanks all along it.
std::string longName()
{
    std::string name;
    while (name.size() < 200)
        name += "long \"name\" ";
    name.resize(200);
    return name;
}

// A game in a folder of the given name (raw bytes) inside a temporary directory: a movie
// started by ".g", music played once by ".x", then looping music by ".y".
struct NamedFolderGame {
    explicit NamedFolderGame(const std::string& folderName)
    {
        const std::string name = folderName + "/";
        temp.makeFile(name + "datafile",
                      ".g avi\\op.mpg\r\nwatching\r\n.\r\n.x midi\\01.mid\r\nonce\r\n.\r\n"
                      ".y midi\\01.mid\r\nlooping\r\n.\r\n");
        temp.makeFile(name + "AVI/OP.MPG", fixtureMovie());
        temp.makeFile(name + "midi/01.mid", miditest::pianoPiece(2));
        temp.makeFile(name + "cgmode.dat", "3\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n");
        window = std::make_unique<MainWindow>(
            WindowServices{host, platform::GameFolder(temp.at(folderName)), true, false, false});
        window->state.cgCount = 3;
        window->state.bgmSetting = 1;
        window->show();
    }

    MainWindow* operator->() { return window.get(); }
    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    std::string message() const { return window->ui.Label1->caption().toStdString(); }
    std::string root() const { return window->gameFolder().root().native(); }

    // The reply the service gave to the last command sent, which must be `command`.
    std::string lastReplyTo(const std::string& command) const
    {
        const auto& log = window->mci().log();
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
            if (entry->command == command)
                return entry->reply;
        }
        ADD_FAILURE() << "never sent: " << command;
        return "(never sent)";
    }

    filetest::TempFolder temp;
    RecordingHost host;
    std::unique_ptr<MainWindow> window;
};

TEST(GameFolderNames, MusicAndMoviesPlayFromAFolderOfAnyName)
{
    const struct {
        const char* what;
        std::string name;
    } folders[] = {
        {"plain", "plain game"},
        {"a double quote", "quo\"te game"},
        {"quotes around command words", "a\" alias MIDI2 type x \"b"},
        {"a single quote", "it's game"},
        {"percent signs", "100% %s %n game"},
        {"backslashes", "back\\slash\\ game\\"},
        {"a leading dash", "-game"},
        {"code page 932 bytes", "\x83\x5C\x95\x5C \x83\x51\x81\x5B\x83\x80"}, // ソ表 ゲーム
        {"200 bytes", longName()},
    };
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.what);
        NamedFolderGame g(folder.name);
        ASSERT_EQ(g.root().substr(g.root().size() - folder.name.size()), folder.name);
        const std::string moviePath = g.root() + "\\avi\\op.mpg";
        const std::string musicPath = g.root() + "\\midi\\01.mid";

        g.run("NewGame_Click", &MainWindow::NewGame_Click);
        EXPECT_EQ(g.message(), "watching\r\n");
        EXPECT_EQ(g.lastReplyTo("open \"" + moviePath + "\" type mpegvideo alias MMCTL1"), "");
        EXPECT_EQ(g->MMControl1.Mode(), platform::MultimediaControl::modePlaying);

        g.run("imgAhead_Click", &MainWindow::imgAhead_Click);
        EXPECT_EQ(g.message(), "once\r\n");
        EXPECT_EQ(g.lastReplyTo("Open \"" + musicPath + "\" alias MIDI1"), "");
        EXPECT_EQ(g->state.mciReply, "");
        EXPECT_EQ(g->mci().send("status MIDI1 mode"), "playing");

        g.run("imgAhead_Click", &MainWindow::imgAhead_Click); // looping music ends the click
        EXPECT_EQ(g.message(), "once\r\n");
        EXPECT_TRUE(g->state.midiOpen);
        EXPECT_EQ(g->state.bgmLength, 1000);
        EXPECT_EQ(g.lastReplyTo("Play MIDI1 from 0 notify"), "");
        EXPECT_EQ(g->mci().send("status MIDI1 mode"), "playing");

        EXPECT_TRUE(g.host.boxes.empty());
        EXPECT_FALSE(g.host.programEnded());
    }
}

} // namespace
