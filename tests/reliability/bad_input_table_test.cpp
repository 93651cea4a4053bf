// Malformed game folders, one row each. Every row starts from a fresh copy of the demo game,
// breaks one thing in it, drives the part of the player that reads the broken file, and says
// what must come of it: the script's error stop, the fatal report naming the file, a refused
// action, or the quiet behaviour the player keeps for that file. After every row the player
// must have come back (a crash fails the row; an alarm turns a hang into a failure naming
// the row), and every record file must hold the bytes it held before, unless the row names
// the bytes it must hold now.

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files/cp932.h"
#include "support/game_files.h"
#include "support/test_window.h"

namespace fs = std::filesystem;

namespace {

// ---- the game folder ----

// Every file the player reads as a record or a list; the first nine are the ones it writes.
const char* const recordFiles[] = {"state.dat", "save1.dat", "save2.dat", "save3.dat",
                                   "save4.dat", "save5.dat", "save6.dat", "cgmode.dat",
                                   "endlist.dat", "Scenelist.dat", "list.dat", "animelist.dat"};

// cgmode.dat with one record per letter of `seen`: T for a picture seen, F for one not.
std::string cgRecords(std::string_view seen)
{
    std::string bytes = std::to_string(seen.size()) + "\r\n";
    for (char c : seen)
        bytes += c == 'T' ? "#TRUE#\r\n" : "#FALSE#\r\n";
    return bytes;
}

const std::string allFlags = "4\r\n1\r\n1\r\n1\r\n1\r\n";

// A window on a copy of the demo game with every extra open and every picture seen, and
// three save slots. The story then rewrites cgmode.dat and endlist.dat with the bytes they
// already hold, so a row that changes a record shows up in its bytes. Records are written
// behind, as the player writes them: the disk holds them all once the window is gone.
struct Game : TestWindow {
    fs::path root;

    Game() : TestWindow(true), root(folder.path().toStdString())
    {
        copyDemoGame(folder.path());
        put("endlist.dat", allFlags);
        put("cgmode.dat", cgRecords("TTTTTT"));
        put("save1.dat", " 1 \r\n");
        put("save2.dat", " 2 \r\n");
        put("save3.dat", " 3 \r\n");
    }

    void put(const std::string& name, const std::string& bytes)
    {
        writeGameFile(folder.path(), name, bytes);
    }
    std::string get(const std::string& name) const { return readGameFile(folder.path(), name); }
    void drop(const std::string& name) { fs::remove_all(root / name); }

    using Handler = void (MainWindow::*)();
    void run(const char* name, Handler handler)
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    void answer(int index)
    {
        window->runHandler("imgSel_Click", [this, index] { window->imgSel_Click(index); });
    }
    void pointAt(double x, double y)
    {
        window->runHandler("Picture1_MouseMove",
                           [&] { window->Picture1_MouseMove({}, {}, QPointF(x, y)); });
    }

    bool ended() const { return host.programEnded(); }
    bool choiceShown() const { return !window->ui.imgSel[0]->isHidden(); }
    std::string message() const { return window->ui.Label1->caption().toStdString(); }

    // The reply to the last command sent to the MCI service that contains `part`; nothing
    // when no such command was sent.
    std::optional<std::string> replyTo(const std::string& part) const
    {
        const auto& log = window->mci().log();
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
            if (entry->command.find(part) != std::string::npos)
                return entry->reply;
        }
        return std::nullopt;
    }
    bool sent(const std::string& command) const
    {
        for (const platform::LogEntry& entry : window->mci().log()) {
            if (entry.command == command)
                return true;
        }
        return false;
    }
    std::string openCommand(const std::string& gamePath, const char* alias) const
    {
        return "Open \"" + root.string() + "\\" + gamePath + "\" alias " + alias;
    }

    // The record files as bytes (nothing for a missing one), and the names in the folder.
    std::map<std::string, std::optional<std::string>> records() const
    {
        std::map<std::string, std::optional<std::string>> bytes;
        for (const char* name : recordFiles)
            bytes[name] =
                fs::is_regular_file(root / name) ? std::optional(get(name)) : std::nullopt;
        return bytes;
    }
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(root))
            found.insert(entry.path().filename().string());
        return found;
    }
};

// ---- what breaks ----

std::string demoFile(const std::string& name)
{
    return readGameFile(QStringLiteral(VNPLAYER_SOURCE_DIR "/demo"), name);
}

// Bytes that are no text, number or picture of any kind, and hold no line end.
std::string garbage(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t x = 0x2545F491;
    for (char& c : bytes) {
        x = x * 1664525 + 1013904223;
        c = char(0x80 | (x >> 24));
    }
    return bytes;
}

// The JPEG's headers kept, its compressed picture data replaced by noise from 64 bytes in
// up to its end marker. The noise holds no 0xFF, so no marker appears in it.
std::string corruptJpegBody(std::string jpeg)
{
    const std::size_t scan = jpeg.find("\xFF\xDA");
    const std::size_t length = std::size_t(std::uint8_t(jpeg[scan + 2])) << 8 |
                               std::uint8_t(jpeg[scan + 3]);
    const std::size_t from = scan + 2 + length + 64;
    const std::string noise = garbage(jpeg.size() - 2 - from);
    for (std::size_t i = 0; i < noise.size(); ++i)
        jpeg[from + i] = char(std::uint8_t(noise[i]) == 0xFF ? 0x7E : noise[i]);
    return jpeg;
}

// A Standard MIDI File header of the demo's own, then text where its tracks should be.
std::string midiWithGarbageAfterHeader(const std::string& name)
{
    return demoFile(name).substr(0, 14) + "no track chunk, only words where one should be\r\n";
}

constexpr std::size_t oneMegabyte = 1 << 20;

// ---- what the player is made to do ----

enum class Drive {
    StartUp,      // start-up and the opening up to the title menu
    Story,        // then a new game, read on to its end (first answers, transitions ticked)
    LoadSlot,     // then the load screen and slot 3
    CgGallery,    // then the CG gallery and the picture in its first cell
    MusicRoom,    // then the music room, its second piece played
    MovieGallery, // then the movie gallery, its first movie played
    SceneReplay,  // then the scene replay of the first scene, read to its end
};

// Reads on as a player does, up to a bound: answers every choice with its first answer and
// ticks transitions to their end. Stops when the program ends, the title comes back or the
// scenario has nothing more to read.
void readOn(Game& g)
{
    for (int step = 0; step < 300; ++step) {
        if (g.ended() || g->state.titleMode)
            return;
        if (g.choiceShown()) {
            g.answer(0);
            continue;
        }
        if (g->scenario.atEnd())
            return;
        for (int tick = 0; tick < 100 && g->state.transitionKind != 0; ++tick)
            g.run("Timer1_Timer", &MainWindow::Timer1_Timer);
        g.run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }
    ADD_FAILURE() << "the story did not stop within 300 steps";
}

void startUp(Game& g)
{
    g.run("Form_Load", &MainWindow::Form_Load);
    for (int i = 0; i < 4; ++i)
        g.run("Timer2_Timer", &MainWindow::Timer2_Timer);
}

void driveFromTitle(Game& g, Drive drive)
{
    switch (drive) {
    case Drive::StartUp:
        break;
    case Drive::Story:
        g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
        readOn(g);
        break;
    case Drive::LoadSlot:
        g.run("LoadGameImage_Click", &MainWindow::LoadGameImage_Click);
        g.run("CGImage_Click", &MainWindow::CGImage_Click);
        break;
    case Drive::CgGallery:
        g.run("CGImage_Click", &MainWindow::CGImage_Click);
        g.pointAt(10, 10);
        g.run("Picture1_Click", &MainWindow::Picture1_Click);
        break;
    case Drive::MusicRoom:
        g.run("MusicImage_Click", &MainWindow::MusicImage_Click);
        g.run("MusicGo_Click", &MainWindow::MusicGo_Click);
        g.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
        break;
    case Drive::MovieGallery:
        g.run("AnimeImage_Click", &MainWindow::AnimeImage_Click);
        g.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
        break;
    case Drive::SceneReplay:
        g.run("SceneImage_Click", &MainWindow::SceneImage_Click);
        g.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
        readOn(g);
        break;
    }
}

// ---- what must come of it ----

enum class Ends {
    ScriptErrorStop,    // the "ファイルエラー" box naming the fault, the scenario closed, the end
    FatalReport,        // the standard report naming the file, the end
    RefusedWithMessage, // a box naming the file; the title menu stays and the program goes on
    RefusedWithBeep,    // the beep only; the load screen stays
    GoesOn,             // no box, the program goes on; the row's check says what it did
};

// When the folder is broken: before the program starts, or once the title menu is up (for a
// file that start-up reads too, broken behind the player's back).
enum class Moment { BeforeStart, AtTitle };

struct Row {
    const char* name;
    std::function<void(Game&)> breakFolder;
    Drive drive;
    Ends ends;
    // Text the box must hold (UTF-8): the file or value it names.
    const char* named = "";
    std::function<void(Game&)> check = {};
    // Record files the row must leave with new bytes, and those bytes.
    std::map<std::string, std::string> rewritten = {};
    Moment moment = Moment::BeforeStart;
    // The longest box text that still says plainly what is wrong.
    qsizetype messageLimit = 1000;
};

const QString errorCaption = QStringLiteral("ファイルエラー");
const QString windowCaption = QStringLiteral("コハクノモリアカデミー");

std::string boxesText(const Game& g)
{
    std::string text;
    for (const RecordingHost::Box& box : g.host.boxes)
        text += "[" + box.caption.toStdString() + "] " + box.text.left(300).toStdString() + "\n";
    return text;
}

void expectOneBox(const Game& g, const Row& row, const QString& caption, platform::MessageIcon icon)
{
    ASSERT_EQ(g.host.boxes.size(), 1u) << boxesText(g);
    const RecordingHost::Box& box = g.host.boxes[0];
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.icon, icon);
    EXPECT_TRUE(box.text.contains(QString::fromUtf8(row.named))) << box.text.toStdString();
    EXPECT_LE(box.text.size(), row.messageLimit);
}

void expectOutcome(Game& g, const Row& row)
{
    switch (row.ends) {
    case Ends::ScriptErrorStop:
        expectOneBox(g, row, errorCaption, platform::MessageIcon::Exclamation);
        EXPECT_TRUE(g.ended());
        EXPECT_FALSE(g->scenario.isOpen());
        EXPECT_EQ(g->state.scriptFile, 0);
        break;
    case Ends::FatalReport:
        expectOneBox(g, row, windowCaption, platform::MessageIcon::Critical);
        EXPECT_TRUE(g.ended());
        break;
    case Ends::RefusedWithMessage:
        expectOneBox(g, row, windowCaption, platform::MessageIcon::Exclamation);
        EXPECT_FALSE(g.ended());
        EXPECT_TRUE(g->state.titleMode);
        EXPECT_FALSE(g->state.musicRoomMode || g->state.movieGalleryMode);
        break;
    case Ends::RefusedWithBeep:
        EXPECT_TRUE(g.host.boxes.empty()) << boxesText(g);
        EXPECT_EQ(g.host.beeps, 1);
        EXPECT_FALSE(g.ended());
        EXPECT_TRUE(g->state.loadScreenMode);
        EXPECT_FALSE(g->state.gameMode);
        EXPECT_FALSE(g->scenario.isOpen());
        break;
    case Ends::GoesOn:
        EXPECT_TRUE(g.host.boxes.empty()) << boxesText(g);
        EXPECT_FALSE(g.ended());
        break;
    }
    if (row.check)
        row.check(g);
}

// ---- the bound on a row ----

char runningRow[128];

extern "C" void rowTimedOut(int)
{
    const char prefix[] = "\nBadInput: the row ";
    const char suffix[] = " did not come back within its time; it hangs\n";
    (void)!::write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!::write(STDERR_FILENO, runningRow, std::strlen(runningRow));
    (void)!::write(STDERR_FILENO, suffix, sizeof suffix - 1);
    ::_exit(3);
}

struct RowDeadline {
    explicit RowDeadline(const char* name)
    {
        std::snprintf(runningRow, sizeof runningRow, "%s", name);
        std::signal(SIGALRM, rowTimedOut);
        ::alarm(60);
    }
    ~RowDeadline()
    {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
};

// ---- the rows ----

// Checks shared by several rows.
void titleMenuShown(Game& g)
{
    EXPECT_TRUE(g->state.titleMode);
    EXPECT_FALSE(g->state.openingRunning);
    EXPECT_FALSE(g->ui.NewGameImage->isHidden());
}

void titleMusicPlays(Game& g)
{
    titleMenuShown(g);
    const std::string theme = platform::toCp932("midi\\トキワのテーマ.mid");
    EXPECT_EQ(g.replyTo(g.openCommand(theme, "MIDI1")), "");
    EXPECT_TRUE(g.sent("Play MIDI1 from 0 notify"));
}

void titleMusicSilent(Game& g)
{
    titleMenuShown(g);
    const std::string theme = platform::toCp932("midi\\トキワのテーマ.mid");
    const std::optional<std::string> opened = g.replyTo(g.openCommand(theme, "MIDI1"));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->starts_with("error")) << *opened;
    EXPECT_FALSE(g.sent("Play MIDI1 from 0 notify"));
}

void storyReachesItsEnd(Game& g)
{
    EXPECT_TRUE(g->state.titleMode);
    EXPECT_FALSE(g->state.gameMode);
    EXPECT_FALSE(g->scenario.isOpen());
    // The story's last piece of music was started from the script.
    EXPECT_EQ(g.replyTo(g.openCommand("midi\\02.mid", "MIDI1")), "");
}

// The piece's open failed, and no play succeeded after it until the next open: the music
// asked for played nothing.
void pieceNotPlayed(Game& g, const std::string& gamePath)
{
    const std::string open = g.openCommand(gamePath, "MIDI1");
    const std::optional<std::string> opened = g.replyTo(open);
    ASSERT_TRUE(opened) << open;
    EXPECT_TRUE(opened->starts_with("error")) << *opened;
    const auto& log = g->mci().log();
    std::size_t at = log.size();
    while (log[at - 1].command != open)
        --at;
    for (; at < log.size() && !log[at].command.starts_with("Open"); ++at) {
        if (log[at].command.starts_with("Play")) {
            EXPECT_TRUE(log[at].reply.starts_with("error")) << log[at].command;
        }
    }
}

void waveNotPlaying(Game& g)
{
    EXPECT_FALSE(g->wavePlayer().playing());
    EXPECT_EQ(g->state.apiResult, 0);
}

// A script that starts the rain looping, then plays the chime: a chime that cannot be
// played cuts the rain off all the same and reading goes on.
const std::string chimeAfterRain =
    ".r se\\rain.wav\r\nrain\r\n.\r\n.n se\\chime.wav\r\nafter the chime\r\n.\r\n";

void chimeCutTheRainOff(Game& g)
{
    EXPECT_EQ(g.message(), "after the chime\r\n");
    waveNotPlaying(g);
}

// Every time the movie control asked to open a movie, the open failed: nothing was shown.
void movieNeverOpened(Game& g)
{
    int opens = 0;
    for (const platform::LogEntry& entry : g->mci().log()) {
        if (!entry.command.starts_with("open ") || !entry.command.ends_with("alias MMCTL1"))
            continue;
        ++opens;
        EXPECT_TRUE(entry.reply.starts_with("error")) << entry.command;
    }
    EXPECT_GT(opens, 0);
    EXPECT_EQ(g->MMControl1.Mode(), platform::MultimediaControl::modeNotReady);
}

QImage demoPicture(const std::string& name)
{
    const std::string bytes = demoFile(name);
    return QImage::fromData(QByteArray(bytes.data(), qsizetype(bytes.size())))
        .convertToFormat(QImage::Format_RGB32);
}

const std::string movieThenText = ".g avi\\op.mpg\r\nafter the movie\r\n.\r\n";

void movieShowsNothing(Game& g)
{
    EXPECT_EQ(g.message(), "after the movie\r\n");
    movieNeverOpened(g);
}

// What decodes of a damaged JPEG is what shows: a picture of its size whose first block is
// the intact picture's, and whose rest is not.
void damagedPictureShown(const QImage& shown, const std::string& intactName)
{
    const QImage intact = demoPicture(intactName);
    EXPECT_EQ(shown.size(), intact.size());
    EXPECT_EQ(shown.pixel(0, 0), intact.pixel(0, 0));
    EXPECT_NE(shown, intact);
}

void pictureShownAnyway(Game& g)
{
    EXPECT_EQ(g.message(), "shown\r\n");
    damagedPictureShown(g->ui.Picture1->canvas(), "data/004.jpg");
}

bool movieStops(Game& g)
{
    std::vector<float> buffer(2 * 1024);
    return QTest::qWaitFor(
        [&] {
            g->mixer().render(buffer.data(), 1024);
            return g->MMControl1.Mode() == platform::MultimediaControl::modeStopped;
        },
        20000);
}

std::string tooManyTitles(int count)
{
    std::string bytes = std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "t\r\n";
    return bytes;
}

std::string tooManyCgRecords()
{
    std::string bytes = "1000\r\n";
    for (int i = 0; i < 1000; ++i)
        bytes += "#FALSE#\r\n";
    return bytes;
}

auto putFile(std::string name, std::string bytes)
{
    return [name, bytes](Game& g) { g.put(name, bytes); };
}
auto dropFile(std::string name)
{
    return [name](Game& g) { g.drop(name); };
}
auto makeFolder(std::string name)
{
    return [name](Game& g) {
        g.drop(name);
        fs::create_directory(g.root / name);
    };
}
auto cutShort(std::string name, std::size_t size)
{
    return [name, size](Game& g) { g.put(name, g.get(name).substr(0, size)); };
}

const std::string invalidCp932 = "\x82\xA0\xFF\x81\x39\x85\x40\x82";

std::vector<Row> startUpRows()
{
    using D = Drive;
    using E = Ends;
    return {
        {"IntactFolderStarts", [](Game&) {}, D::StartUp, E::GoesOn, "", titleMusicPlays},
        {"StateMissing", dropFile("state.dat"), D::StartUp, E::FatalReport, "state.dat"},
        {"StateEmpty", putFile("state.dat", ""), D::StartUp, E::FatalReport, "state.dat"},
        {"StateGarbage", putFile("state.dat", garbage(64)), D::StartUp, E::FatalReport,
         "state.dat"},
        {"StateTooFewValues", putFile("state.dat", " 1 \r\n 1 \r\n"), D::StartUp, E::FatalReport,
         "state.dat"},
        {"StateValueAboveAByte", putFile("state.dat", " 1 \r\n 256 \r\n 1 \r\n"), D::StartUp,
         E::FatalReport, "state.dat"},
        {"StateValueNegative", putFile("state.dat", "-1 \r\n 1 \r\n 1 \r\n"), D::StartUp,
         E::FatalReport, "state.dat"},
        {"StateIsAFolder", makeFolder("state.dat"), D::StartUp, E::FatalReport, "state.dat"},
        {"CgRecordsMissing", dropFile("cgmode.dat"), D::StartUp, E::FatalReport, "cgmode.dat"},
        {"CgRecordsEmpty", putFile("cgmode.dat", ""), D::StartUp, E::FatalReport, "cgmode.dat"},
        {"CgRecordsGarbage", putFile("cgmode.dat", garbage(300)), D::StartUp, E::FatalReport,
         "cgmode.dat"},
        {"CgRecordsCountAbove999", putFile("cgmode.dat", tooManyCgRecords()), D::StartUp,
         E::FatalReport, "cgmode.dat"},
        {"CgRecordsFewerThanCounted", putFile("cgmode.dat", "3\r\n#TRUE#\r\n#TRUE#\r\n"),
         D::StartUp, E::FatalReport, "cgmode.dat"},
        {"CgRecordsBadFlag", putFile("cgmode.dat", "2\r\n#TRUE#\r\nyes\r\n"), D::StartUp,
         E::FatalReport, "cgmode.dat"},
        // A negative count is read as no records at all: nothing to show, nothing to lose.
        {"CgRecordsNegativeCount", putFile("cgmode.dat", "-3\r\n"), D::StartUp, E::GoesOn, "",
         [](Game& g) {
             titleMusicPlays(g);
             EXPECT_EQ(g->state.cgCount, -3);
         }},
        {"EndListMissing", dropFile("endlist.dat"), D::StartUp, E::FatalReport, "endlist.dat"},
        {"EndListEmpty", putFile("endlist.dat", ""), D::StartUp, E::FatalReport, "endlist.dat"},
        {"EndListGarbage", putFile("endlist.dat", garbage(40)), D::StartUp, E::FatalReport,
         "endlist.dat"},
        {"EndListCountAbove4", putFile("endlist.dat", "5\r\n1\r\n1\r\n1\r\n1\r\n1\r\n"),
         D::StartUp, E::FatalReport, "endlist.dat"},
        {"EndListFlagAboveAByte", putFile("endlist.dat", "4\r\n1\r\n300\r\n1\r\n1\r\n"),
         D::StartUp, E::FatalReport, "endlist.dat"},
        {"EndListNegativeCount", putFile("endlist.dat", "-1\r\n"), D::StartUp, E::FatalReport,
         "endlist.dat"},
        {"EndListCountZeroLocksEveryExtra", putFile("endlist.dat", "0\r\n1\r\n1\r\n"),
         D::StartUp, E::GoesOn, "",
         [](Game& g) {
             titleMusicPlays(g);
             EXPECT_EQ(g->state.endingFlagCount, 0);
             for (long k = 1; k <= 4; ++k)
                 EXPECT_EQ(g->state.endingFlags[k], 0) << k;
         }},
        {"StartPictureMissing", dropFile("data/題字.jpg"), D::StartUp, E::FatalReport,
         "題字.jpg"},
        {"NoticePictureMissing", dropFile("data/お断り.bmp"), D::StartUp, E::FatalReport,
         "お断り.bmp"},
        {"TitlePictureMissing", dropFile("data/題名.jpg"), D::StartUp, E::FatalReport,
         "題名.jpg"},
        {"TitlePictureNotAPicture", putFile("data/題名.jpg", garbage(5000)), D::StartUp,
         E::FatalReport, "題名.jpg"},
        {"ExtraButtonPictureMissing", dropFile("data/anime.bmp"), D::StartUp, E::FatalReport,
         "anime.bmp"},
        {"TitleMusicMissing", dropFile("midi/トキワのテーマ.mid"), D::StartUp, E::GoesOn, "",
         titleMusicSilent},
        {"TitleMusicGarbageAfterHeader",
         putFile("midi/トキワのテーマ.mid", midiWithGarbageAfterHeader("midi/トキワのテーマ.mid")),
         D::StartUp, E::GoesOn, "", titleMusicSilent},
        // A header that declares no tracks makes a piece of no length; what follows it is no
        // chunk the file declares, and is passed over.
        {"TitleMusicWithoutTracksGarbageAfterHeader",
         putFile("midi/トキワのテーマ.mid",
                 std::string("MThd\0\0\0\6\0\0\0\0\0\x60", 14) + "no track chunk\r\n"),
         D::StartUp, E::GoesOn, "",
         [](Game& g) {
             titleMusicPlays(g);
             EXPECT_EQ(g.replyTo("Status MIDI1 length"), "0");
         }},
        {"TitlePictureCorruptJpegBody",
         [](Game& g) { g.put("data/題名.jpg", corruptJpegBody(g.get("data/題名.jpg"))); },
         D::StartUp, E::GoesOn, "",
         [](Game& g) {
             titleMenuShown(g);
             damagedPictureShown(g->ui.Picture1->canvas(), "data/題名.jpg");
         }},
    };
}

std::vector<Row> storyRows()
{
    using D = Drive;
    using E = Ends;
    using namespace std::string_literals;
    return {
        {"IntactStoryReachesItsEnd", [](Game&) {}, D::Story, E::GoesOn, "", storyReachesItsEnd},
        {"ScenarioMissing", dropFile("datafile"), D::Story, E::ScriptErrorStop, "datafile"},
        {"ScenarioIsAFolder", makeFolder("datafile"), D::Story, E::ScriptErrorStop, "datafile"},
        {"ScenarioEmpty", putFile("datafile", ""), D::Story, E::GoesOn, "",
         [](Game& g) {
             EXPECT_TRUE(g->state.gameMode);
             EXPECT_TRUE(g->scenario.isOpen());
             EXPECT_TRUE(g->scenario.atEnd());
             EXPECT_TRUE(g->ui.txtTell->text().isEmpty());
         }},
        {"ScenarioInvalidCp932Text", putFile("datafile", invalidCp932 + "\r\n.\r\n"), D::Story,
         E::GoesOn, "",
         [](Game& g) {
             // A pair decodes; every byte that forms no character shows as U+FFFD; a byte
             // after a lone lead byte is read anew.
             EXPECT_EQ(g->ui.Label1->caption(),
                       QStringLiteral("あ\uFFFD\uFFFD9\uFFFD\uFFFD\r\n"));
         }},
        {"ScenarioInvalidCp932PictureNumber", putFile("datafile", ".c 1\xFF\r\n"), D::Story,
         E::ScriptErrorStop, "picture number"},
        {"ScenarioNulBytesInText", putFile("datafile", "before\0after\r\n.\r\n"s), D::Story,
         E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g->ui.Label1->caption(),
                       QStringLiteral("before") + QChar(0) + QStringLiteral("after\r\n"));
         }},
        {"ScenarioNulByteInAWaveName",
         putFile("datafile", ".n se\\chime.wav\0\r\nread on\r\n.\r\n"s), D::Story,
         E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g.message(), "read on\r\n");
             waveNotPlaying(g);
         }},
        {"ScenarioHugeTextLine",
         [](Game& g) {
             std::string line;
             for (std::size_t i = 0; i < oneMegabyte / 2; ++i)
                 line += "\x82\xA0";
             g.put("datafile", line + "\r\n.\r\n");
         },
         D::Story, E::GoesOn, "",
         [](Game& g) {
             const QString shown = g->ui.Label1->caption();
             EXPECT_EQ(shown.size(), qsizetype(oneMegabyte / 2 + 2));
             EXPECT_EQ(shown.count(QChar(0x3042)), qsizetype(oneMegabyte / 2));
             EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\n")));
             // The label draws it (the row's alarm bounds how long that may take).
             EXPECT_FALSE(g->ui.Label1->grab().isNull());
         }},
        {"ScenarioHugePictureNumber",
         putFile("datafile", ".c " + std::string(oneMegabyte, '9') + "\r\n"), D::Story,
         E::ScriptErrorStop, "picture number"},
        // The box repeats the whole name it could not play, a megabyte of it.
        {"ScenarioHugeMusicName",
         putFile("datafile", ".y " + std::string(oneMegabyte, 'm') + ".mid\r\n"), D::Story,
         E::ScriptErrorStop, "mmmm.mid", {}, {}, Moment::BeforeStart, 2 * qsizetype(oneMegabyte)},
        {"ScenarioPictureNumberAbove999", putFile("datafile", ".c 1000\r\n"), D::Story,
         E::ScriptErrorStop, "1000"},
        {"ScenarioSavePointAbove16Bits", putFile("datafile", ".p 40000\r\n"), D::Story,
         E::ScriptErrorStop, "save point"},
        {"ScenarioCompletionFlagAbove4", putFile("datafile", ".f 5\r\n"), D::Story,
         E::ScriptErrorStop, "completion flag"},
        {"ScenarioWithoutFinalLineEnd", putFile("datafile", "first\r\nlast line"), D::Story,
         E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g.message(), "first\r\nlast line\r\n");
             EXPECT_TRUE(g->scenario.atEnd());
         }},
        {"ScenarioEndsInACommandWithoutLineEnd", putFile("datafile", "shown\r\n.c 2"),
         D::Story, E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g.message(), "shown\r\n");
             EXPECT_EQ(g->ui.Picture1->canvas(), demoPicture("data/002.jpg"));
         }},
        {"ScenarioMixedLineEnds", putFile("datafile", "one\rtwo\nstill two\r\n.\r"),
         D::Story, E::GoesOn, "",
         [](Game& g) { EXPECT_EQ(g.message(), "one\r\ntwo\nstill two\r\n"); }},
        {"ScenarioCutInsideAChoice", putFile("datafile", "ask\r\n.s\r\n*A\r\nyes\r\n"),
         D::Story, E::ScriptErrorStop, "datafile"},
        {"StoryPictureMissing",
         [](Game& g) {
             g.drop("data/001.jpg");
             g.put("cgmode.dat", cgRecords("FFFFFF"));
         },
         D::Story, E::ScriptErrorStop, "001.jpg", {},
         // The picture counts as seen before it fails to load.
         {{"cgmode.dat", cgRecords("TFFFFF")}}},
        // Values past the count are no records: the rewrite leaves them out.
        {"CgRecordsMoreThanCounted",
         [](Game& g) {
             g.put("cgmode.dat", "3\r\n" + cgRecords("TTTTTT").substr(3));
             g.put("datafile", ".c 1\r\nshown\r\n.\r\n");
         },
         D::Story, E::GoesOn, "", [](Game& g) { EXPECT_EQ(g.message(), "shown\r\n"); },
         {{"cgmode.dat", cgRecords("TTT")}}},
        {"StoryPictureNotAPicture", putFile("data/001.jpg", garbage(20000)), D::Story,
         E::ScriptErrorStop, "001.jpg"},
        {"TransitionPictureMissing", dropFile("data/002.jpg"), D::Story, E::ScriptErrorStop,
         "002.jpg"},
        // What decodes of a damaged JPEG is shown, and the story goes on.
        {"StoryPictureCorruptJpegBody",
         [](Game& g) {
             g.put("data/004.jpg", corruptJpegBody(g.get("data/004.jpg")));
             g.put("datafile", ".c 4\r\nshown\r\n.\r\n");
         },
         D::Story, E::GoesOn, "", pictureShownAnyway},
        {"StoryPictureCutShort",
         [](Game& g) {
             g.put("data/004.jpg", g.get("data/004.jpg").substr(0, 9000));
             g.put("datafile", ".c 4\r\nshown\r\n.\r\n");
         },
         D::Story, E::GoesOn, "", pictureShownAnyway},
        {"StateValueTwoTurnsSoundEffectsOff",
         [](Game& g) {
             g.put("state.dat", " 2 \r\n 1 \r\n 1 \r\n");
             g.put("datafile", chimeAfterRain);
         },
         D::Story, E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g.message(), "after the chime\r\n");
             EXPECT_FALSE(g->wavePlayer().playing());
             EXPECT_FALSE(g->ui.SEOn->isChecked() || g->ui.SEOff->isChecked());
         }},
        {"WaveMissing",
         [](Game& g) {
             g.drop("se/Chime.wav");
             g.put("datafile", chimeAfterRain);
         },
         D::Story, E::GoesOn, "", chimeCutTheRainOff},
        {"WaveNotAWave",
         [](Game& g) {
             g.put("se/Chime.wav", "RIFF" + garbage(3000));
             g.put("datafile", chimeAfterRain);
         },
         D::Story, E::GoesOn, "", chimeCutTheRainOff},
        // The whole demo story, read through with one of its voices gone.
        {"VoiceMissing", dropFile("voice/v001.wav"), D::Story, E::GoesOn, "",
         storyReachesItsEnd},
        // Music played once that cannot be opened plays nothing and reading goes on.
        {"OnceMusicMissing",
         [](Game& g) {
             g.drop("midi/01.MID");
             g.put("datafile", ".x midi\\01.mid\r\nafter the music\r\n.\r\n");
         },
         D::Story, E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g.message(), "after the music\r\n");
             pieceNotPlayed(g, "midi\\01.mid");
         }},
        // Looping music started by the script must open: the error stop.
        {"LoopMusicMissing",
         [](Game& g) {
             g.drop("midi/02.mid");
             g.put("datafile", ".y midi\\02.mid\r\nnever shown\r\n.\r\n");
         },
         D::Story, E::ScriptErrorStop, "02.mid"},
        {"LoopMusicGarbageAfterHeader",
         [](Game& g) {
             g.put("midi/02.mid", midiWithGarbageAfterHeader("midi/02.mid"));
             g.put("datafile", ".y midi\\02.mid\r\nnever shown\r\n.\r\n");
         },
         D::Story, E::ScriptErrorStop, "02.mid"},
        // The opening plays nothing without its music; the end of the story returns to the
        // title from the script, where the same piece is the error stop.
        {"TitleMusicMissingAtTheEndOfTheStory",
         [](Game& g) {
             g.drop("midi/トキワのテーマ.mid");
             g.put("datafile", "the end\r\n.\r\n.E\r\n");
         },
         D::Story, E::ScriptErrorStop, "トキワのテーマ.mid"},
        {"StoryMovieMissing",
         [](Game& g) {
             g.drop("AVI/OP.MPG");
             g.put("datafile", movieThenText);
         },
         D::Story, E::GoesOn, "", movieShowsNothing},
        {"StoryMovieCutBeforeItsFirstPicture",
         [](Game& g) {
             g.put("AVI/OP.MPG", g.get("AVI/OP.MPG").substr(0, 56));
             g.put("datafile", movieThenText);
         },
         D::Story, E::GoesOn, "", movieShowsNothing},
        // A count below four keeps its count: flags past it are set in memory only.
        {"EndListShortCountKeepsItsCount",
         [](Game& g) {
             g.put("endlist.dat", "2\r\n0\r\n0\r\n");
             g.put("datafile", ".f 1\r\n.f 4\r\nflags set\r\n.\r\n");
         },
         D::Story, E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g.message(), "flags set\r\n");
             EXPECT_EQ(g->state.endingFlags[4], 1);
         },
         {{"endlist.dat", "2\r\n1\r\n0\r\n"}}},
    };
}

std::vector<Row> loadRows()
{
    using D = Drive;
    using E = Ends;
    return {
        {"IntactSlotLoads", [](Game&) {}, D::LoadSlot, E::GoesOn, "",
         [](Game& g) {
             EXPECT_TRUE(g->state.gameMode);
             EXPECT_EQ(g->state.savePoint, 3);
             EXPECT_EQ(g->ui.lblSel[0]->caption(), QStringLiteral("「ありがとう」と言う"));
             EXPECT_EQ(g.host.beeps, 1); // the choice's own
         }},
        {"SlotMissing", dropFile("save3.dat"), D::LoadSlot, E::RefusedWithBeep},
        {"SlotEmpty", putFile("save3.dat", ""), D::LoadSlot, E::RefusedWithBeep},
        {"SlotGarbage", putFile("save3.dat", garbage(30)), D::LoadSlot, E::RefusedWithBeep},
        {"SlotAbove16Bits", putFile("save3.dat", " 40000 \r\n"), D::LoadSlot,
         E::RefusedWithBeep},
        {"SlotFraction", putFile("save3.dat", " 1.5 \r\n"), D::LoadSlot, E::RefusedWithBeep},
        {"SlotIsAFolder", makeFolder("save3.dat"), D::LoadSlot, E::RefusedWithBeep},
        {"SlotNamesNoSavePoint", putFile("save3.dat", " 99 \r\n"), D::LoadSlot, E::GoesOn, "",
         [](Game& g) {
             EXPECT_TRUE(g->state.gameMode);
             EXPECT_TRUE(g->scenario.isOpen());
             EXPECT_TRUE(g->scenario.atEnd());
             EXPECT_TRUE(g->ui.imgAhead->isHidden());
             EXPECT_FALSE(g->ui.lblSel[0]->isHidden());
             EXPECT_EQ(g.host.beeps, 0);
         }},
        {"ScenarioMissingAtLoad", dropFile("datafile"), D::LoadSlot, E::ScriptErrorStop,
         "datafile"},
        {"LoadingPictureMissing", dropFile("data/NowLoad.jpg"), D::LoadSlot, E::FatalReport,
         "nowload.jpg"},
        {"LoadScreenPictureMissing", dropFile("data/load3.bmp"), D::LoadSlot, E::FatalReport,
         "load3.bmp"},
    };
}

std::vector<Row> galleryRows()
{
    using D = Drive;
    using E = Ends;
    return {
        {"IntactGalleryShowsThePicture", [](Game&) {}, D::CgGallery, E::GoesOn, "",
         [](Game& g) {
             EXPECT_TRUE(g->state.cgGalleryMode);
             EXPECT_TRUE(g->state.cgViewing);
             EXPECT_EQ(g->ui.Picture1->canvas(), demoPicture("data/001.jpg"));
         }},
        {"ThumbnailMissing", dropFile("data/smallsize/001.jpg"), D::CgGallery, E::FatalReport,
         "smallsize\\001.jpg"},
        {"ThumbnailCorruptJpegBody",
         [](Game& g) {
             g.put("data/smallsize/002.jpg", corruptJpegBody(g.get("data/smallsize/002.jpg")));
         },
         D::CgGallery, E::GoesOn, "",
         [](Game& g) {
             EXPECT_TRUE(g->state.cgViewing);
             damagedPictureShown(g->ui.CGPic[1]->picture(), "data/smallsize/002.jpg");
         }},
        {"PlaceholderThumbnailMissing", dropFile("data/smallsize/nothing.jpg"), D::CgGallery,
         E::FatalReport, "smallsize\\nothing.jpg"},
        {"FullSizePictureMissing", dropFile("data/001.jpg"), D::CgGallery, E::FatalReport,
         "001.jpg"},
        {"PlaceholderPictureMissing",
         [](Game& g) {
             g.put("cgmode.dat", cgRecords("FTTTTT"));
             g.drop("data/nothing.jpg");
         },
         D::CgGallery, E::FatalReport, "data\\nothing.jpg"},
        {"CgRecordsCountZeroShowsPlaceholders", putFile("cgmode.dat", "0\r\n"), D::CgGallery,
         E::GoesOn, "",
         [](Game& g) {
             EXPECT_TRUE(g->state.cgViewing);
             EXPECT_EQ(g->ui.Picture1->canvas(), demoPicture("data/nothing.jpg"));
         }},
        {"CgRecordsMissingAtGallery", dropFile("cgmode.dat"), D::CgGallery, E::FatalReport,
         "cgmode.dat", {}, {}, Moment::AtTitle},
        {"CgRecordsGarbageAtGallery", putFile("cgmode.dat", garbage(100)), D::CgGallery,
         E::FatalReport, "cgmode.dat", {}, {}, Moment::AtTitle},
        {"CgRecordsCountAbove999AtGallery", putFile("cgmode.dat", tooManyCgRecords()),
         D::CgGallery, E::FatalReport, "cgmode.dat", {}, {}, Moment::AtTitle},
    };
}

std::vector<Row> roomRows()
{
    using D = Drive;
    using E = Ends;
    const auto roomOpen = [](Game& g) { EXPECT_TRUE(g->state.musicRoomMode); };
    const auto galleryOpen = [](Game& g) { EXPECT_TRUE(g->state.movieGalleryMode); };
    return {
        {"IntactRoomPlaysThePiece", [](Game&) {}, D::MusicRoom, E::GoesOn, "",
         [=](Game& g) {
             roomOpen(g);
             EXPECT_EQ(g.replyTo(g.openCommand("midi\\01.mid", "MIDI1")), "");
             EXPECT_EQ(g->mci().log().back().command, "Play MIDI1 from 0 notify");
         }},
        {"MusicListMissing", dropFile("list.dat"), D::MusicRoom, E::RefusedWithMessage,
         "list.dat"},
        {"MusicListEmpty", putFile("list.dat", ""), D::MusicRoom, E::RefusedWithMessage,
         "list.dat"},
        {"MusicListGarbage", putFile("list.dat", garbage(80)), D::MusicRoom,
         E::RefusedWithMessage, "list.dat"},
        {"MusicListCountAbove10", putFile("list.dat", tooManyTitles(11)), D::MusicRoom,
         E::RefusedWithMessage, "list.dat"},
        {"MusicListNegativeCount", putFile("list.dat", "-1\r\n"), D::MusicRoom,
         E::RefusedWithMessage, "list.dat"},
        {"MusicListFewerTitlesThanCounted", putFile("list.dat", "3\r\na\r\nb\r\n"),
         D::MusicRoom, E::RefusedWithMessage, "list.dat"},
        {"MusicListInvalidCp932Title",
         putFile("list.dat", "2\r\nfirst\r\n" + invalidCp932 + "\r\n"), D::MusicRoom,
         E::GoesOn, "",
         [=](Game& g) {
             roomOpen(g);
             EXPECT_EQ(g->ui.Label1->caption(), QStringLiteral("あ\uFFFD\uFFFD9\uFFFD\uFFFD"));
             pieceNotPlayed(g, "midi\\" + invalidCp932 + ".mid");
         }},
        {"RoomPieceMissing", dropFile("midi/01.MID"), D::MusicRoom, E::GoesOn, "",
         [=](Game& g) {
             roomOpen(g);
             pieceNotPlayed(g, "midi\\01.mid");
         }},
        {"RoomPieceGarbageAfterHeader",
         putFile("midi/01.MID", midiWithGarbageAfterHeader("midi/01.MID")), D::MusicRoom,
         E::GoesOn, "",
         [=](Game& g) {
             roomOpen(g);
             pieceNotPlayed(g, "midi\\01.mid");
         }},
        {"IntactGalleryPlaysTheMovie", [](Game&) {}, D::MovieGallery, E::GoesOn, "",
         [=](Game& g) {
             galleryOpen(g);
             EXPECT_EQ(g->MMControl1.Mode(), platform::MultimediaControl::modePlaying);
         }},
        {"MovieListMissing", dropFile("animelist.dat"), D::MovieGallery, E::RefusedWithMessage,
         "animelist.dat"},
        {"MovieListEmpty", putFile("animelist.dat", ""), D::MovieGallery, E::RefusedWithMessage,
         "animelist.dat"},
        {"MovieListGarbage", putFile("animelist.dat", garbage(80)), D::MovieGallery,
         E::RefusedWithMessage, "animelist.dat"},
        {"MovieListCountAbove100", putFile("animelist.dat", tooManyTitles(101)),
         D::MovieGallery, E::RefusedWithMessage, "animelist.dat"},
        {"MovieListFewerEntriesThanCounted", putFile("animelist.dat", "2\r\nop\r\n"),
         D::MovieGallery, E::RefusedWithMessage, "animelist.dat"},
        {"MovieListNegativeCount", putFile("animelist.dat", "-1\r\n"), D::MovieGallery,
         E::RefusedWithMessage, "animelist.dat"},
        {"GalleryMovieMissing", dropFile("AVI/OP.MPG"), D::MovieGallery, E::GoesOn, "",
         [=](Game& g) {
             galleryOpen(g);
             movieNeverOpened(g);
         }},
        {"GalleryMovieCutBeforeItsFirstPicture", cutShort("AVI/OP.MPG", 56), D::MovieGallery,
         E::GoesOn, "",
         [=](Game& g) {
             galleryOpen(g);
             movieNeverOpened(g);
         }},
        {"GalleryMovieCutShort", cutShort("AVI/OP.MPG", 14000), D::MovieGallery, E::GoesOn, "",
         [=](Game& g) {
             galleryOpen(g);
             EXPECT_EQ(g->MMControl1.Mode(), platform::MultimediaControl::modePlaying);
             // It plays what there is and then reads stopped, as at a movie's end.
             EXPECT_TRUE(movieStops(g));
         }},
    };
}

std::vector<Row> replayRows()
{
    using D = Drive;
    using E = Ends;
    return {
        {"IntactReplayReturnsToTheTitle", [](Game&) {}, D::SceneReplay, E::GoesOn, "",
         [](Game& g) {
             EXPECT_TRUE(g->state.titleMode);
             EXPECT_FALSE(g->state.sceneReplayMode);
             EXPECT_EQ(g.replyTo(g.openCommand("midi\\01.mid", "MIDI1")), "");
         }},
        {"SceneListMissing", dropFile("Scenelist.dat"), D::SceneReplay, E::FatalReport,
         "Scenelist.dat"},
        {"SceneListEmpty", putFile("Scenelist.dat", ""), D::SceneReplay, E::FatalReport,
         "Scenelist.dat"},
        {"SceneListGarbage", putFile("Scenelist.dat", garbage(120)), D::SceneReplay,
         E::FatalReport, "Scenelist.dat"},
        {"SceneListCountAbove100", putFile("Scenelist.dat", tooManyTitles(101)), D::SceneReplay,
         E::FatalReport, "Scenelist.dat"},
        {"SceneListFewerTitlesThanCounted", putFile("Scenelist.dat", "3\r\none\r\n"),
         D::SceneReplay, E::FatalReport, "Scenelist.dat"},
        // A negative count is read as no titles: the list shows an empty title and its
        // play button replays the first scene all the same.
        {"SceneListNegativeCount", putFile("Scenelist.dat", "-1\r\n"), D::SceneReplay,
         E::GoesOn, "",
         [](Game& g) {
             EXPECT_EQ(g->state.sceneCount, -1);
             EXPECT_TRUE(g->state.titleMode);
             EXPECT_FALSE(g->state.sceneReplayMode);
         }},
        {"ScenarioMissingAtReplay", dropFile("datafile"), D::SceneReplay, E::ScriptErrorStop,
         "datafile"},
        {"LoadingPictureMissingAtReplay", dropFile("data/NowLoad.jpg"), D::SceneReplay,
         E::FatalReport, "nowload.jpg"},
        {"TitleMusicMissingAtTheEndOfAReplay", dropFile("midi/トキワのテーマ.mid"),
         D::SceneReplay, E::ScriptErrorStop, "トキワのテーマ.mid"},
    };
}

std::vector<Row> allRows()
{
    std::vector<Row> all;
    for (auto group : {startUpRows, storyRows, loadRows, galleryRows, roomRows, replayRows}) {
        std::vector<Row> rows = group();
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class BadInputTable : public ::testing::TestWithParam<Row> {
};

TEST_P(BadInputTable, EndsAsItShouldAndKeepsTheRecords)
{
    const Row& row = GetParam();
    RowDeadline deadline(row.name);
    Game g;
    std::map<std::string, std::optional<std::string>> before;
    std::set<std::string> namesBefore;
    const auto breakNow = [&] {
        row.breakFolder(g);
        before = g.records();
        namesBefore = g.names();
    };
    if (row.moment == Moment::BeforeStart)
        breakNow();
    startUp(g);
    if (row.moment == Moment::AtTitle) {
        ASSERT_TRUE(g->state.titleMode && !g.ended()) << boxesText(g);
        breakNow();
    }
    driveFromTitle(g, row.drive);

    expectOutcome(g, row);
    g.window.reset();

    std::map<std::string, std::optional<std::string>> expected = before;
    std::set<std::string> expectedNames = namesBefore;
    for (const auto& [name, bytes] : row.rewritten) {
        expected[name] = bytes;
        expectedNames.insert(name);
    }
    const auto after = g.records();
    for (const char* name : recordFiles)
        EXPECT_EQ(after.at(name), expected.at(name)) << name;
    EXPECT_EQ(g.names(), expectedNames);
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadInputTable, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
