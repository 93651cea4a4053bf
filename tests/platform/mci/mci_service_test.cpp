/*
 * Tests the MCI command service. The service parses text commands such as open, play, stop, status
 * and close, keeps its open devices by alias whatever the letter case, and answers each command
 * with a reply text: empty on success, a status value, or an error text. The fixture supplies the
 * service, a temporary game folder of MIDI pieces, and helpers that build game paths and open
 * commands. A second device type is registered with a factory that writes down its calls, to check
 * that commands reach devices other than MIDI in the same way. Every command and its reply are
 * added to the log in order.
 */
#include "platform/mci/mci_service.h"

#include "platform/mci/mci_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::LogEntry;
using platform::MciDevice;
using platform::MciMode;

namespace {

const std::string hyoCp932 = "\x95\x5C"; // 表, its trail byte is "\"
// The same character as UTF-8. Files are made on disk under this name, while commands give the
// code page 932 bytes, so opening them checks that the service converts file names.
const std::string hyoUtf8 = "\xE8\xA1\xA8";

using Calls = std::vector<std::string>;

// A device of another kind (as a movie player would be) that writes down what it is told.
// The list is shared: the service closes its devices when it goes, after the test's own
// members are gone.
class RecordingDevice : public MciDevice {
public:
    explicit RecordingDevice(std::shared_ptr<Calls> calls) : calls(std::move(calls)) {}

    void play(std::optional<std::int64_t> fromMs) override
    {
        // Notes the start position, so the test can tell "play" from "play from N".
        calls->push_back(fromMs ? "play from " + std::to_string(*fromMs) : "play");
        playing = true;
    }
    void stop() override
    {
        calls->push_back("stop");
        playing = false;
    }
    void close() override { calls->push_back("close"); }
    // Mode follows only the last play or stop, so status replies show which commands reached the
    // device.
    MciMode mode() const override { return playing ? MciMode::Playing : MciMode::Stopped; }
    // A fixed length unlike any MIDI piece's, so a status length reply shows that the device was
    // asked.
    std::int64_t lengthMs() const override { return 4321; }

private:
    std::shared_ptr<Calls> calls;
    bool playing = false;
};

// Parsing and replies need no sound: no soundfont, so the synthesizer starts at once.
class MciServiceTest : public mcitest::MciFixture {
protected:
    MciServiceTest() : MciFixture(platform::SequencerSettings{.soundfonts = {}, .gain = 0.6}) {}

    // Registers "mpegvideo" for .MPG files, with a factory that notes each file it opens. It also
    // places Movie/Op.mpg, whose lower-case extension must still match.
    void registerMovies()
    {
        mci.registerDeviceType("mpegvideo", {".MPG"}, [this](const std::filesystem::path& file) {
            openedFiles.push_back(file);
            return std::make_unique<RecordingDevice>(movieCalls);
        });
        temp.makeFile("my game/Movie/Op.mpg");
    }

    // Shared with every RecordingDevice, so the recorded calls outlive the devices.
    std::shared_ptr<Calls> movieCalls = std::make_shared<Calls>();
    std::vector<std::filesystem::path> openedFiles;
};

TEST_F(MciServiceTest, OpensQuotedUnquotedAndOutsidePaths)
{
    // One piece is stored on disk under its UTF-8 name, and the outside one under the raw bytes.
    // Both must open from the same byte form in a command.
    temp.makeFile("my game/Midi/" + hyoUtf8 + ".mid", miditest::pianoPiece(3));
    temp.makeFile("elsewhere/a b/" + hyoCp932 + ".MID", miditest::pianoPiece(4));
    const std::string outside = temp.root().native() + "\\elsewhere\\a b\\" + hyoCp932 + ".MID";
    struct Case {
        std::string command;
        std::string alias;
        std::string length;
    };
    // The rows vary the case of the verb, keywords and path, the quoting, a type word, the
    // shareable and wait flags, extra spaces and a tab, and a path outside the game folder: a Unix
    // root followed by backslashes.
    const Case cases[] = {
        {openCommand("midi\\one.mid", "a1"), "a1", "1000"},
        {"open " + gamePath("MIDI\\ONE.MID") + " alias a2", "a2", "1000"},
        {"OPEN \"" + gamePath("Midi\\One.mid") + "\" TYPE Sequencer ALIAS a3 shareable", "a3",
         "1000"},
        {"open " + gamePath("midi\\one.mid") + " type sequencer alias a4 wait", "a4", "1000"},
        {openCommand("midi\\" + hyoCp932 + ".mid", "a5"), "a5", "1500"},
        {"  open   \"" + outside + "\"   alias\ta6  ", "a6", "2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(mci.send(c.command), "");
        EXPECT_EQ(mci.send("status " + c.alias + " length"), c.length);
        EXPECT_EQ(mci.send("status " + c.alias + " mode"), "stopped");
    }
}

TEST_F(MciServiceTest, OpeningAnAliasTwiceIsRefusedAndTheFirstPieceGoesOn)
{
    ASSERT_EQ(mci.send(openCommand("midi\\one.mid", "MIDI1")), "");
    ASSERT_EQ(mci.send("play MIDI1"), "");
    // Renders a buffer so the piece is under way before the refused opens, which must leave it
    // playing.
    renderBuffer();
    // The alias is refused whatever its case, and whether or not the new file exists.
    for (const std::string& again :
         {openCommand("midi\\three.mid", "MIDI1"), openCommand("midi\\three.mid", "midi1"),
          openCommand("midi\\missing.mid", "MIDI1")}) {
        SCOPED_TRACE(again);
        mcitest::expectErrorReply(mci.send(again));
        EXPECT_EQ(mci.send("status MIDI1 mode"), "playing");
        EXPECT_EQ(mci.send("status MIDI1 length"), "1000");
    }
}

TEST_F(MciServiceTest, StatusKeywordsAndAliasesIgnoreCase)
{
    ASSERT_EQ(mci.send(openCommand("midi\\three.mid", "Midi1")), "");
    EXPECT_EQ(mci.send("STATUS MIDI1 MODE"), "stopped");
    EXPECT_EQ(mci.send("Status midi1 Length"), "1500");
    // Keywords in upper case and the notify flag are accepted; the reply is still empty.
    EXPECT_EQ(mci.send("PLAY midi1 FROM 0 NOTIFY"), "");
    EXPECT_EQ(mci.send("status mIDI1 mode"), "playing");
    EXPECT_EQ(mci.send("STOP MIDI1"), "");
    EXPECT_EQ(mci.send("status Midi1 mode wait"), "stopped");
}

TEST_F(MciServiceTest, AnAliasThatIsNotOpenAnswersAnErrorText)
{
    ASSERT_EQ(mci.send(openCommand("midi\\one.mid", "MIDI1")), "");
    ASSERT_EQ(mci.send("play MIDI1"), "");
    ASSERT_EQ(mci.send("close MIDI1"), "");
    // Both an alias that was closed and one never opened; each reply must name the alias.
    for (const std::string alias : {"MIDI1", "MIDI2"}) {
        for (const std::string verb :
             {"status %s mode", "status %s length", "play %s", "play %s from 0", "stop %s",
              "close %s"}) {
            std::string command = verb;
            command.replace(command.find("%s"), 2, alias);
            SCOPED_TRACE(command);
            const std::string reply = mci.send(command);
            mcitest::expectErrorReply(reply);
            EXPECT_NE(reply.find(alias), std::string::npos) << "names the alias: " << reply;
        }
    }
}

TEST_F(MciServiceTest, CloseAllClosesDevicesOfEveryKind)
{
    registerMovies();
    ASSERT_EQ(mci.send(openCommand("midi\\one.mid", "MIDI1")), "");
    ASSERT_EQ(mci.send(openCommand("movie\\op.mpg", "movie")), "");
    ASSERT_EQ(mci.send("play MIDI1"), "");
    ASSERT_EQ(mci.send("play movie"), "");
    // close all also reaches the registered movie device, as its last recorded call shows.
    EXPECT_EQ(mci.send("close all"), "");
    EXPECT_EQ(movieCalls->back(), "close");
    mcitest::expectErrorReply(mci.send("status MIDI1 mode"));
    mcitest::expectErrorReply(mci.send("status movie mode"));
    renderBuffer();
    EXPECT_EQ(mci.send("CLOSE ALL"), "") << "nothing open is fine";
    EXPECT_EQ(mci.send(openCommand("midi\\one.mid", "MIDI1")), "") << "the alias is free again";
}

TEST_F(MciServiceTest, RegisteredDeviceTypesOpenByExtensionOrByTypeName)
{
    registerMovies();
    temp.makeFile("my game/Movie/ed.dat");
    EXPECT_EQ(mci.send(openCommand("MOVIE\\OP.MPG", "v1")), "");
    // ed.dat has no registered extension, so only the type word selects the movie device, matched
    // whatever its case.
    EXPECT_EQ(mci.send("open \"" + gamePath("movie\\ed.dat") + "\" type MPEGVideo alias v2"), "");
    EXPECT_EQ(openedFiles, (std::vector<std::filesystem::path>{temp.at("my game/Movie/Op.mpg"),
                                                              temp.at("my game/Movie/ed.dat")}));
    EXPECT_EQ(mci.send("play v1"), "");
    EXPECT_EQ(mci.send("status v1 mode"), "playing");
    EXPECT_EQ(mci.send("status v1 length"), "4321");
    EXPECT_EQ(mci.send("play v1 from 1500 notify"), "");
    EXPECT_EQ(mci.send("stop v1 wait"), "");
    EXPECT_EQ(mci.send("status v1 mode"), "stopped");
    // Status queries and the wait flag cause no device calls; only play and stop are recorded.
    EXPECT_EQ(*movieCalls, (Calls{"play", "play from 1500", "stop"}));
}

TEST_F(MciServiceTest, AFailedOpenLeavesTheAliasClosed)
{
    temp.makeFile("my game/Midi/text.mid", "This is not MIDI.");
    // Cut before its first track: nothing in it can be read (a track cut short is read as
    // far as it goes).
    temp.makeFile("my game/Midi/cut.mid", miditest::pianoPiece(2).substr(0, 20));
    temp.makeFile("my game/Midi/song.xyz", miditest::pianoPiece(2));
    temp.makeFolder("my game/Midi/folder.mid");
    // Each command fails for its own reason: a missing file, a missing game subfolder, an absolute
    // path that does not exist, text that is not MIDI, a cut file, an unknown extension, a folder
    // named like a MIDI file, or a device type that is not registered.
    const std::string commands[] = {
        openCommand("midi\\missing.mid", "MIDI1"),
        openCommand("nowhere\\one.mid", "MIDI1"),
        "open \"/no/such/folder\\one.mid\" alias MIDI1",
        openCommand("midi\\text.mid", "MIDI1"),
        openCommand("midi\\cut.mid", "MIDI1"),
        openCommand("midi\\song.xyz", "MIDI1"),
        openCommand("midi\\folder.mid", "MIDI1"),
        "open \"" + gamePath("midi\\one.mid") + "\" type cdaudio alias MIDI1",
    };
    // After each failure the alias must still be free, so the next row can use it again.
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        mcitest::expectErrorReply(mci.send(command));
        mcitest::expectErrorReply(mci.send("status MIDI1 mode"));
    }
}

TEST_F(MciServiceTest, MalformedAndUnknownCommandsAnswerErrorTexts)
{
    ASSERT_EQ(mci.send(openCommand("midi\\one.mid", "MIDI1")), "");
    // Covers missing aliases and keywords, an unknown verb and status item, two status items at
    // once, and start positions that are not a number, negative, or past the 1000 ms length. It
    // also covers an unsupported "to", extra words, an unclosed quote, and an alias keyword with
    // no name.
    const std::string commands[] = {
        "",
        "   ",
        "launch MIDI1",
        "play",
        "stop",
        "close",
        "status",
        "status MIDI1",
        "status MIDI1 volume",
        "status MIDI1 mode length",
        "play MIDI1 from soon",
        "play MIDI1 from -5",
        "play MIDI1 from 1001",
        "play MIDI1 to 500",
        "stop MIDI1 now",
        "close MIDI1 later",
        "open",
        "open \"" + gamePath("midi\\one.mid") + " alias MIDI2",
        openCommand("midi\\three.mid", "MIDI2") + " loudly",
        "open \"" + gamePath("midi\\three.mid") + "\" alias",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        mcitest::expectErrorReply(mci.send(command));
    }
    // The open device must be untouched, and no row may have opened MIDI2.
    EXPECT_EQ(mci.send("status MIDI1 mode"), "stopped") << "bad commands changed nothing";
    mcitest::expectErrorReply(mci.send("status MIDI2 mode"));
}

// A file name handed over beside the command is taken whole, whatever it holds; the words
// after it are read as usual, and the log keeps the command as sent.
TEST_F(MciServiceTest, AFileNameGivenBesideTheCommandIsTakenWhole)
{
    // These names contain quotes around the word alias, an apostrophe and a percent sign. Only the
    // name passed beside the command can carry them whole.
    temp.makeFile("my game/Midi/a\" alias X \"b.mid", miditest::pianoPiece(3));
    temp.makeFile("my game/Midi/it's 100%.mid", miditest::pianoPiece(4));
    const struct {
        std::string file;
        std::string rest;
        std::string length;
    } cases[] = {
        {gamePath("midi\\a\" alias X \"b.mid"), " alias A1", "1500"},
        {gamePath("midi\\it's 100%.mid"), "  type sequencer\talias A2 wait", "2000"},
        {gamePath("midi\\one.mid"), "alias A3", "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string command = " open \"" + c.file + "\"" + c.rest;
        // Takes the two-character alias, A1 to A3, from the words after the name.
        const std::string alias = c.rest.substr(c.rest.find("A"), 2);
        // The second argument is the file name, which must equal the quoted name that follows the
        // verb.
        EXPECT_EQ(mci.send(command, c.file), "");
        EXPECT_EQ(mci.log().back().command, command);
        EXPECT_EQ(mci.send("status " + alias + " length"), c.length);
        EXPECT_EQ(mci.send("close " + alias), "");
    }
    // The name must stand quoted right after the verb, as given.
    const std::string file = gamePath("midi\\one.mid");
    // The name given beside the command is refused when the command leaves it unquoted, quotes a
    // different name, quotes the verb, gives no name, or leaves the alias in an open quote.
    for (const std::string& command : std::vector<std::string>{
             "open " + file + " alias A4", "open \"" + file + "x\" alias A4",
             "open \"" + file.substr(1) + "\" alias A4", "\"open\" \"" + file + "\" alias A4",
             "open", "open \"" + file + "\" alias \"A4"}) {
        SCOPED_TRACE(command);
        mcitest::expectErrorReply(mci.send(command, file));
        mcitest::expectErrorReply(mci.send("status A4 mode"));
    }
}

TEST_F(MciServiceTest, TheLogHoldsEveryCommandAndReplyInOrder)
{
    const std::string open = openCommand("midi\\one.mid", "MIDI1");
    mci.send(open);
    mci.send("play MIDI1 from 0");
    mci.send("status MIDI1 length");
    mci.send("status MIDI9 mode");
    mci.send("close all");
    // A reference into the service's log, read after all the commands have been sent.
    const std::vector<LogEntry>& log = mci.log();
    // Every command is logged, including the status query that failed.
    ASSERT_EQ(log.size(), 5u);
    const std::pair<std::string, std::string> expected[] = {
        {open, ""}, {"play MIDI1 from 0", ""}, {"status MIDI1 length", "1000"},
        {"status MIDI9 mode", log[3].reply}, {"close all", ""}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].command, expected[i].first) << i;
        EXPECT_EQ(log[i].reply, expected[i].second) << i;
    }
    mcitest::expectErrorReply(log[3].reply);
}

} // namespace
