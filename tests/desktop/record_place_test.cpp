#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

#include <filesystem>
#include <functional>
#include <sys/mount.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop/record_place.h"
#include "platform/files/record_file.h"
#include "platform/files/cp932.h"
#include "stage/stage_fixture.h"
#include "support/game_files.h"
#include "support/recording_host.h"

// Where the records go: the game folder when it can be written, else the user's data
// folder, seeded with the game's own records; the bytes are the same either way. A folder
// the process cannot write is made by running as another user (the suite runs as root on
// CI, and root writes anywhere) or, for another user, by taking the write permission away;
// each such case runs in a process of its own.

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

const std::string script = ".c 1\r\n.f 2\r\nfirst\r\n.\r\n.p 3\r\n.s\r\nSkip\r\nyes\r\nSkip\r\nno\r\n-\r\n";

// A small game: the scenario, a picture and every record it ships with.
void makeGame(const QString& folder)
{
    writeGameFile(folder, "datafile", script);
    writeStoryPicture(folder, 1);
    writeGameFile(folder, "data/nowload.jpg", pngBytes(taggedPicture(0)));
    writeGameFile(folder, "state.dat", " 1 \r\n 0 \r\n 1 \r\n");
    writeGameFile(folder, "cgmode.dat", cgRecords(3, {}));
    writeGameFile(folder, "endlist.dat", "4\r\n0\r\n0\r\n0\r\n0\r\n");
    writeGameFile(folder, "save1.dat", " 3 \r\n");
}

// What the player does, and the record it writes (empty when it only reads).
struct Action {
    const char* what;
    const char* record;
    std::function<void(MainWindow&)> run;
};

const Action actions[] = {
    {"a settings change", "state.dat", [](MainWindow& w) { w.SEOn_Click(); }},
    {"a picture shown", "cgmode.dat",
     [](MainWindow& w) {
         w.ReadCGRecords();
         w.ReadEndList();
         w.NewGame_Click();
     }},
    {"a save", "save2.dat",
     [](MainWindow& w) {
         w.state.savePoint = 7;
         w.save2_Click();
     }},
    {"a load", "", [](MainWindow& w) { w.load1_Click(); }},
    {"a completion flag", "endlist.dat",
     [](MainWindow& w) {
         w.ReadCGRecords();
         w.ReadEndList();
         w.NewGame_Click();
     }},
};

struct Outcome {
    std::string bytes;      // of the action's record where it landed
    std::int16_t savePoint; // after the action
    std::string boxes;
    fs::path records;       // where the game's records are after the action
};

Outcome play(const fs::path& game, const fs::path& dataHome, const Action& action)
{
    platform::GameFolder folder(game);
    desktop::RecordPlace place(folder, dataHome);
    RecordingHost host;
    MainWindow window(WindowServices{.host = host, .folder = folder, .manualClock = true});
    window.runHandler(action.what, [&] { action.run(window); });
    Outcome outcome{"", window.state.savePoint, "", window.gameFolder().recordsFolder()};
    for (const RecordingHost::Box& box : host.boxes)
        outcome.boxes += box.text.toStdString() + "\n";
    if (*action.record)
        outcome.bytes = readGameFile(QString::fromStdString(outcome.records.string()), action.record);
    return outcome;
}

// Makes `folder` one this process cannot write: as root, by becoming another user; as
// another user, by taking the write permission away. `writable` (a data home) stays
// writable either way.
void loseWriteAccess(const fs::path& folder, const fs::path& writable)
{
    if (::geteuid() == 0) {
        ::chmod(folder.c_str(), 0755); // readable by the other user, as a shipped game is
        for (const auto& entry : fs::recursive_directory_iterator(writable))
            ::chown(entry.path().c_str(), nobody, nobody);
        ::chown(writable.c_str(), nobody, nobody);
        ::chmod(fs::path(writable).parent_path().c_str(), 0755);
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            std::_Exit(3);
    } else {
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write,
                        fs::perm_options::remove);
    }
}

// Runs `check` in a process of its own, in which the game folder cannot be written; it
// reports a failure on standard error and with a non-zero exit.
void inReadOnlyProcess(const std::function<std::string()>& check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = check();
            if (!failure.empty()) {
                std::fputs(failure.c_str(), stderr);
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RecordPlace, AWritableGameFolderKeepsItsRecords)
{
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        QTemporaryDir game, data;
        makeGame(game.path());
        const Outcome outcome = play(game.path().toStdString(), data.path().toStdString(), action);
        EXPECT_EQ(outcome.records, fs::path(game.path().toStdString()));
        EXPECT_EQ(outcome.boxes, "");
        EXPECT_FALSE(fs::exists(fs::path(data.path().toStdString()) / "vnplayer"));
        if (std::string(action.what) == "a load") {
            EXPECT_EQ(outcome.savePoint, 3);
        }
    }
}

// The same actions in a game folder that cannot be written: the records land in the data
// folder with the bytes they have in a writable one, and the game folder is left alone.
TEST(RecordPlace, AReadOnlyGameFolderHasItsRecordsInTheDataFolder)
{
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        inReadOnlyProcess([&action]() -> std::string {
            QTemporaryDir writableGame, game, scratch;
            makeGame(writableGame.path());
            makeGame(game.path());
            const fs::path dataHome = fs::path(scratch.path().toStdString()) / "data";
            fs::create_directories(dataHome);
            const Outcome today =
                play(writableGame.path().toStdString(), dataHome, action);
            const std::string shipped = *action.record ? readGameFile(game.path(), action.record) : "";
            loseWriteAccess(game.path().toStdString(), dataHome);

            const Outcome outcome = play(game.path().toStdString(), dataHome, action);
            const bool written = *action.record;
            // A load writes nothing, so the records have no reason to move.
            if (written && outcome.records.parent_path() != dataHome / "vnplayer" / "games")
                return "the records are in " + outcome.records.string() + "\n";
            if (!written && outcome.records != fs::path(game.path().toStdString()))
                return "a load moved the records\n";
            if (!outcome.boxes.empty())
                return "an error was reported: " + outcome.boxes;
            if (outcome.bytes != today.bytes)
                return "the record's bytes differ: " + outcome.bytes + " / " + today.bytes + "\n";
            if (*action.record && readGameFile(game.path(), action.record) != shipped)
                return "the game folder's record changed\n";
            if (outcome.savePoint != today.savePoint)
                return "the load found another save point\n";
            // Every record was seeded, the ones not written keep the shipped bytes.
            if (written &&
                readGameFile(QString::fromStdString(outcome.records.string()), "save1.dat") != " 3 \r\n")
                return "save1.dat was not seeded\n";
            return "";
        });
    }
}

// The demo game in a folder it cannot write, played as another user from the title to its
// end with a settings change, a save and its load: every record lands in the data folder,
// the game folder keeps its shipped bytes, and the extras open.
TEST(RecordPlace, TheDemoPlaysToItsEndFromAReadOnlyFolder)
{
    inReadOnlyProcess([]() -> std::string {
        QTemporaryDir game, scratch;
        copyDemoGame(game.path());
        for (const auto& entry : fs::recursive_directory_iterator(game.path().toStdString()))
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        const fs::path dataHome = fs::path(scratch.path().toStdString()) / "data";
        fs::create_directories(dataHome);
        const std::string shipped = readGameFile(game.path(), "endlist.dat");
        loseWriteAccess(game.path().toStdString(), dataHome);

        platform::GameFolder folder(game.path().toStdString());
        desktop::RecordPlace place(folder, dataHome);
        RecordingHost host;
        MainWindow w(WindowServices{.host = host, .folder = folder, .manualClock = true});
        const auto run = [&](const char* name, void (MainWindow::*handler)()) {
            w.runHandler(name, [&] { (w.*handler)(); });
        };
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
        run("VoiceOff_Click", &MainWindow::VoiceOff_Click);
        run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
        bool saved = false;
        for (int step = 0; step < 500 && !w.state.titleMode && !host.programEnded(); ++step) {
            if (!w.ui.imgSel[0]->isHidden()) {
                if (!saved) {
                    run("save2_Click", &MainWindow::save2_Click);
                    run("load2_Click", &MainWindow::load2_Click);
                    saved = true;
                }
                w.runHandler("imgSel_Click", [&] { w.imgSel_Click(0); });
                continue;
            }
            while (!w.ui.imgAhead->isEnabled() && w.state.transitionKind != 0)
                run("Timer1_Timer", &MainWindow::Timer1_Timer);
            run("imgAhead_Click", &MainWindow::imgAhead_Click);
        }
        const QString records = QString::fromStdString(w.gameFolder().recordsFolder().string());
        if (!host.boxes.empty())
            return "an error was reported: " + host.boxes[0].text.toStdString() + "\n";
        if (w.gameFolder().recordsFolder() != place.dataFolder() || !w.state.titleMode)
            return "the story did not reach its end with the records in the data folder\n";
        if (readGameFile(records, "endlist.dat") != "4\r\n1\r\n1\r\n1\r\n1\r\n" ||
            readGameFile(records, "save2.dat") != " 1 \r\n" ||
            readGameFile(records, "state.dat").substr(0, 10) != " 1 \r\n 0 \r\n")
            return "the records in the data folder are not the game's\n";
        if (readGameFile(game.path(), "endlist.dat") != shipped)
            return "the game folder's record changed\n";
        run("CGImage_Click", &MainWindow::CGImage_Click);
        if (!w.state.cgGalleryMode || !host.boxes.empty())
            return "the CG gallery did not open\n";
        return "";
    });
}

// The data folder that cannot be made (its place is a file): a record read comes from the
// game folder, and the first write fails with a report naming the folder.
TEST(RecordPlace, ADataFolderThatCannotBeMadeFailsAtTheFirstWrite)
{
    inReadOnlyProcess([]() -> std::string {
        QTemporaryDir game, scratch;
        makeGame(game.path());
        const fs::path dataHome = fs::path(scratch.path().toStdString()) / "data";
        fs::create_directories(dataHome);
        writeGameFile(QString::fromStdString(dataHome.string()), "vnplayer", "a file");
        loseWriteAccess(game.path().toStdString(), dataHome);
        const Outcome load = play(game.path().toStdString(), dataHome, actions[3]);
        if (load.savePoint != 3 || !load.boxes.empty())
            return "the shipped slot was not read: " + load.boxes + "\n";
        const Outcome save = play(game.path().toStdString(), dataHome, actions[2]);
        if (save.boxes.find((dataHome / "vnplayer").string()) == std::string::npos)
            return "the report does not name the folder: " + save.boxes + "\n";
        return "";
    });
}

// A seeded record that is damaged is reported as a damaged record in the game folder is.
TEST(RecordPlace, ADamagedSeededRecordIsReportedAsAnyOther)
{
    inReadOnlyProcess([]() -> std::string {
        QTemporaryDir game, scratch;
        makeGame(game.path());
        const fs::path dataHome = fs::path(scratch.path().toStdString()) / "data";
        fs::create_directories(dataHome);
        loseWriteAccess(game.path().toStdString(), dataHome);
        platform::GameFolder folder(game.path().toStdString());
        desktop::RecordPlace place(folder, dataHome);
        RecordingHost host;
        MainWindow window(WindowServices{.host = host, .folder = folder, .manualClock = true});
        window.runHandler("SEOn_Click", [&] { window.SEOn_Click(); }); // the records move
        writeGameFile(QString::fromStdString(place.dataFolder().string()), "cgmode.dat",
                      "3\r\nmaybe\r\n");
        window.runHandler("ReadCGRecords", [&] { window.ReadCGRecords(); });
        if (host.boxes.size() != 1 || !host.boxes[0].text.contains("cgmode.dat") ||
            !host.boxes[0].text.contains("maybe"))
            return "the damaged record was not reported by name\n";
        return "";
    });
}

// A game folder that becomes read-only while the game runs: the next write fails with the
// report, and what was written before is whole.
TEST(RecordPlace, AFolderThatBecomesReadOnlyFailsAtTheNextWrite)
{
    inReadOnlyProcess([]() -> std::string {
        QTemporaryDir game, scratch;
        makeGame(game.path());
        const fs::path gameRoot = game.path().toStdString();
        if (::geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(gameRoot))
                ::chown(entry.path().c_str(), nobody, nobody);
            ::chown(gameRoot.c_str(), nobody, nobody);
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                return "could not become another user\n";
        }
        platform::GameFolder folder(gameRoot);
        desktop::RecordPlace place(folder, fs::path(scratch.path().toStdString()));
        RecordingHost host;
        MainWindow window(WindowServices{.host = host, .folder = folder, .manualClock = true});
        window.runHandler("SEOff_Click", [&] { window.SEOff_Click(); });
        fs::permissions(gameRoot, fs::perms::owner_write | fs::perms::group_write |
                                      fs::perms::others_write,
                        fs::perm_options::remove);
        window.runHandler("SEOn_Click", [&] { window.SEOn_Click(); });
        if (host.boxes.size() != 1 || !host.boxes[0].text.contains("state.dat"))
            return "the failed write was not reported\n";
        if (readGameFile(game.path(), "state.dat") != " 0 \r\n 0 \r\n 0 \r\n")
            return "the record written before is not whole\n";
        return "";
    });
}

// A disk that is full: the report names the file and the reason, and the old record is
// whole. The disk is a small tmpfs, mounted where only this process sees it.
TEST(RecordPlace, AFullDiskKeepsTheOldRecord)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir mountPoint;
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mountPoint.path().toUtf8().constData(), "tmpfs", 0,
                        "size=128k") != 0) {
                std::fputs("no tmpfs could be mounted here\n", stderr);
                std::_Exit(5);
            }
            const QString game = mountPoint.path();
            writeGameFile(game, "datafile", script);
            writeGameFile(game, "state.dat", " 1 \r\n 0 \r\n 1 \r\n");
            // Fill the disk.
            std::ofstream(mountPoint.path().toStdString() + "/filler", std::ios::binary)
                << std::string(256 * 1024, 'x');
            RecordingHost host;
            MainWindow window(WindowServices{.host = host,
                                             .folder = platform::GameFolder(game.toStdString()),
                                             .manualClock = true});
            window.state.voiceSetting = 1;
            window.runHandler("VoiceOn_Click", [&] { window.VoiceOn_Click(); });
            const bool reported = host.boxes.size() == 1 &&
                                  host.boxes[0].text.contains("state.dat") &&
                                  host.boxes[0].text.contains(QString::fromStdString(
                                      std::generic_category().message(ENOSPC)));
            const bool intact = readGameFile(game, "state.dat") == " 1 \r\n 0 \r\n 1 \r\n";
            std::_Exit(reported && intact && host.exitStatus() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RecordPlace, TheKeyFollowsTheScenarioNotThePath)
{
    QTemporaryDir a, b;
    const QString sameName = "/game";
    writeGameFile(a.path() + sameName, "datafile", "one story\r\n");
    writeGameFile(b.path() + sameName, "datafile", "another story\r\n");
    const auto key = [](const QString& path) {
        return desktop::gameKey(platform::GameFolder(path.toStdString()));
    };
    EXPECT_NE(key(a.path() + sameName), key(b.path() + sameName));
    EXPECT_EQ(key(a.path() + sameName).rfind("game-", 0), 0u);
    // Moved elsewhere, the same game has the same key.
    const std::string before = key(a.path() + sameName);
    fs::rename((a.path() + sameName).toStdString(), (b.path() + "/elsewhere").toStdString());
    fs::create_directories((b.path() + "/moved").toStdString());
    fs::rename((b.path() + "/elsewhere").toStdString(), (b.path() + "/moved/game").toStdString());
    EXPECT_EQ(key(b.path() + "/moved/game"), before);
}

// ---- which of two places holds the newer records ----

// As root, this process becomes another user, for whom permissions count; false when it
// cannot.
bool asAnotherUser()
{
    if (::geteuid() != 0)
        return true;
    return ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

void setWritable(const fs::path& folder, bool writable)
{
    fs::permissions(folder, fs::perms::owner_write,
                    writable ? fs::perm_options::add : fs::perm_options::remove);
}

void setChanged(const fs::path& file, int secondsAfterTheStart)
{
    static const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(file, start + std::chrono::seconds(secondsAfterTheStart));
}

std::string slot(int savePoint)
{
    return " " + std::to_string(savePoint) + " \r\n";
}

// Writes a record as the game does: through the record writer, with the records' place.
void writeRecord(const fs::path& game, const fs::path& dataHome, const std::string& name,
                 const std::string& bytes)
{
    platform::GameFolder folder(game);
    desktop::RecordPlace place(folder, dataHome);
    platform::RecordWriter writer(folder, "\\" + name);
    writer.printNumber(std::stoi(bytes));
    writer.commit();
}

// Every content save1.dat has in the game folder and in every folder of the data folder.
std::set<std::string> save1Everywhere(const fs::path& game, const fs::path& dataHome)
{
    std::set<std::string> found = {
        readGameFile(QString::fromStdString(game.string()), "save1.dat")};
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dataHome, error)) {
        if (entry.path().filename() == "save1.dat")
            found.insert(readGameFile(QString::fromStdString(entry.path().parent_path().string()),
                                      "save1.dat"));
    }
    return found;
}

enum class Changed { NoDataFolder, DataFolder, GameFolder, BothGameLast, BothDataLast };

struct PlaceCase {
    const char* what;
    Changed changed;           // which place holds records changed since the data folder was filled
    bool writable;             // the game folder, at the start
    bool scenarioChanged;      // datafile differs from the one the data folder was made for
    int loadSees;              // the save point in save1.dat: 1 as shipped, 2 the data folder's,
                               // 3 the game folder's
    bool namesGame, namesData; // the standard error names these places
};

// Makes the places as the case has them. The data folder is made as the player makes it
// when the game folder cannot be written, holding save1.dat as 2 (or as shipped, when only
// the game folder is to change); the game folder's save1.dat becomes 3 by another program
// (the game played elsewhere).
void arrange(const PlaceCase& c, const fs::path& game, const fs::path& dataHome)
{
    if (c.changed == Changed::NoDataFolder)
        return;
    setWritable(game, false);
    const bool dataChanges = c.changed != Changed::GameFolder;
    writeRecord(game, dataHome, "save1.dat", slot(dataChanges ? 2 : 1));
    setWritable(game, true);
    if (c.changed != Changed::DataFolder)
        writeGameFile(QString::fromStdString(game.string()), "save1.dat", slot(3));
    for (const auto& entry : fs::recursive_directory_iterator(dataHome)) {
        if (entry.path().filename() == "save1.dat")
            setChanged(entry.path(), c.changed == Changed::BothDataLast ? 20 : 10);
    }
    setChanged(game / "save1.dat", c.changed == Changed::BothGameLast ? 30 : 15);
    if (c.scenarioChanged)
        writeGameFile(QString::fromStdString(game.string()), "datafile", script + ".\r\n");
}

// One start of the player: what a load reads from save1.dat, a save of slot 2 (which must
// land beside it), and what the player said.
struct Start {
    std::int64_t loadSees = 0;
    std::string said;
    std::string failure;
};

Start startAndSave(const fs::path& game, const fs::path& dataHome)
{
    Start start;
    testing::internal::CaptureStderr();
    try {
        platform::GameFolder folder(game);
        desktop::RecordPlace place(folder, dataHome);
        start.loadSees = platform::RecordReader(folder, "\\save1.dat").readNumber(0, 9);
        platform::RecordWriter save(folder, "\\save2.dat");
        save.printNumber(7);
        save.commit();
        const QString records = QString::fromStdString(folder.recordsFolder().string());
        if (readGameFile(records, "save2.dat") != slot(7) ||
            readGameFile(records, "save1.dat") != slot(int(start.loadSees)))
            start.failure = "the save did not land beside the records loaded";
    } catch (const platform::GameError& error) {
        start.failure = error.what();
    }
    start.said = testing::internal::GetCapturedStderr();
    return start;
}

// A scratch folder whose game folder is made writable again at the end, so that it can go.
struct Scratch {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path game = root / "game";
    ~Scratch()
    {
        std::error_code error;
        fs::permissions(game, fs::perms::owner_all, fs::perm_options::add, error);
    }
};

std::string checkPlaceCase(const PlaceCase& c)
{
    Scratch scratch;
    const fs::path& root = scratch.root;
    const fs::path& game = scratch.game;
    const fs::path dataHome = root / "data";
    makeGame(QString::fromStdString(game.string()));
    writeGameFile(QString::fromStdString(game.string()), "save1.dat", slot(1));
    fs::create_directories(dataHome);
    arrange(c, game, dataHome);
    const std::set<std::string> before = save1Everywhere(game, dataHome);
    setWritable(game, c.writable);

    const Start first = startAndSave(game, dataHome);
    if (!first.failure.empty())
        return "first start: " + first.failure + "\n" + first.said;
    if (first.loadSees != c.loadSees)
        return "a load sees " + std::to_string(first.loadSees) + "\n" + first.said;
    const bool namesGame = first.said.find(platform::displayPath(game)) != std::string::npos;
    const bool namesData =
        first.said.find((dataHome / "vnplayer" / "games").string()) != std::string::npos;
    if (namesGame != c.namesGame || namesData != c.namesData)
        return "the player said: \"" + first.said + "\"\n";
    // Nothing was left behind: each save1.dat there was is still somewhere.
    for (const std::string& content : before) {
        if (!save1Everywhere(game, dataHome).count(content))
            return "save1.dat as \"" + content + "\" is gone\n";
    }
    // The next start sees what this one left.
    const Start second = startAndSave(game, dataHome);
    if (!second.failure.empty() || second.loadSees != c.loadSees)
        return "second start: " + second.failure + " " + std::to_string(second.loadSees) + "\n";
    return "";
}

// Where the records are, for every arrangement of the two places: a data folder there or
// not, the game folder writable or not, which place changed last, the scenario changed by a
// patch or not. The newer records are always the ones loaded, the save lands beside them,
// the player names both places whenever both hold records of their own, and no record
// that was there is lost.
TEST(RecordPlace, TheNewerRecordsAreLoadedWhereverTheyAre)
{
    using C = Changed;
    const PlaceCase cases[] = {
        {"no data folder, writable", C::NoDataFolder, true, false, 1, false, false},
        {"no data folder, read-only", C::NoDataFolder, false, false, 1, false, true},
        {"copied to a writable disk after playing read-only", C::DataFolder, true, false, 2, true,
         true},
        {"read-only, played in the data folder", C::DataFolder, false, false, 2, false, true},
        {"writable, played in the game folder since", C::GameFolder, true, false, 3, true, true},
        {"read-only again after playing in the game folder", C::GameFolder, false, false, 3, true,
         true},
        {"writable, both played, the game folder last", C::BothGameLast, true, false, 3, true,
         true},
        {"read-only, both played, the game folder last", C::BothGameLast, false, false, 3, true,
         true},
        {"writable, both played, the data folder last", C::BothDataLast, true, false, 2, true,
         true},
        {"read-only, both played, the data folder last", C::BothDataLast, false, false, 2, true,
         true},
        {"patched, copied to a writable disk", C::DataFolder, true, true, 2, true, true},
        {"patched read-only install", C::DataFolder, false, true, 2, false, true},
        {"patched, writable, played in the game folder", C::GameFolder, true, true, 3, true, true},
        {"patched, read-only, played in the game folder", C::GameFolder, false, true, 3, true,
         true},
        {"patched, writable, the game folder last", C::BothGameLast, true, true, 3, true, true},
        {"patched, read-only, the game folder last", C::BothGameLast, false, true, 3, true, true},
        {"patched, writable, the data folder last", C::BothDataLast, true, true, 2, true, true},
        {"patched, read-only, the data folder last", C::BothDataLast, false, true, 2, true, true},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string failures;
            if (!asAnotherUser())
                failures = "could not become another user\n";
            for (const PlaceCase& c : cases) {
                if (const std::string failure = checkPlaceCase(c); !failure.empty())
                    failures += std::string(c.what) + ": " + failure;
            }
            std::fputs(failures.c_str(), stderr);
            std::_Exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A data folder is filled completely or not at all: a record that cannot be copied fails
// the write with a report and leaves nothing behind; the folder a killed fill left is not
// taken for the data folder, and goes at the next fill; a data folder an earlier version
// filled only part way (no state.dat) is set aside, named, and filled again.
TEST(RecordPlace, ADataFolderIsFilledWholeOrNotAtAll)
{
    inReadOnlyProcess([]() -> std::string {
        if (!asAnotherUser())
            return "could not become another user\n";
        Scratch scratch;
        const fs::path& root = scratch.root;
        const fs::path& game = scratch.game;
        const fs::path dataHome = root / "data";
        makeGame(QString::fromStdString(game.string()));
        const std::string key = desktop::gameKey(platform::GameFolder(game));
        const fs::path games = dataHome / "vnplayer" / "games";
        fs::create_directories(games / ("." + key + ".k1LLed"));
        writeGameFile(QString::fromStdString((games / ("." + key + ".k1LLed")).string()),
                      "save1.dat", slot(5));
        writeGameFile(QString::fromStdString(game.string()), "save3.dat", slot(4));
        fs::permissions(game / "save3.dat", fs::perms::none);
        setWritable(game, false);

        const Start cut = startAndSave(game, dataHome);
        if (cut.failure.find("save3.dat") == std::string::npos ||
            cut.failure.find(games.string()) == std::string::npos)
            return "the failed fill was not reported by the record and the folder: " + cut.failure +
                   "\n";
        if (fs::exists(games / key))
            return "a data folder was left after a failed fill\n";

        fs::permissions(game / "save3.dat", fs::perms::owner_read);
        const Start whole = startAndSave(game, dataHome);
        if (!whole.failure.empty())
            return "the fill failed again: " + whole.failure + "\n";
        for (const char* name :
             {"state.dat", "cgmode.dat", "endlist.dat", "save1.dat", "save2.dat", "save3.dat"}) {
            if (!fs::exists(games / key / name))
                return std::string("the data folder lacks ") + name + "\n";
        }
        if (fs::exists(games / ("." + key + ".k1LLed")))
            return "the folder of the killed fill is still there\n";

        // As an earlier version left a fill cut short.
        fs::remove(games / key / "state.dat");
        fs::remove(games / key / desktop::originFileName);
        const Start again = startAndSave(game, dataHome);
        if (!again.failure.empty() || again.loadSees != 3)
            return "after a cut data folder: " + again.failure + "\n";
        if (!fs::exists(games / key / "state.dat") ||
            !fs::exists(games / (key + ".older-1") / "save2.dat"))
            return "the cut data folder was not set aside and filled again\n";
        if (again.said.find(key + ".older-1") == std::string::npos)
            return "the set-aside folder was not named: " + again.said + "\n";
        return "";
    });
}

// A data folder an earlier version of the player made says nothing of where it was filled
// from. Under another key of the same folder name, it is taken (and carried over to the new
// key) only for a game folder that cannot be written, as a patched install is; a writable
// folder of that name may be another game, whose records stay where they are.
TEST(RecordPlace, AnEarlierDataFolderUnderAnotherKeyIsTakenOnlyForAReadOnlyGame)
{
    inReadOnlyProcess([]() -> std::string {
        if (!asAnotherUser())
            return "could not become another user\n";
        for (const bool writable : {true, false}) {
            Scratch scratch;
            const fs::path dataHome = scratch.root / "data";
            makeGame(QString::fromStdString(scratch.game.string()));
            const std::string key = desktop::gameKey(platform::GameFolder(scratch.game));
            const fs::path earlier = dataHome / "vnplayer" / "games" /
                                     (key.substr(0, key.size() - 16) + "0123456789abcdef");
            for (const char* name : {"state.dat", "cgmode.dat", "endlist.dat", "save1.dat"})
                writeGameFile(QString::fromStdString(earlier.string()), name,
                              readGameFile(QString::fromStdString(scratch.game.string()), name));
            writeGameFile(QString::fromStdString(earlier.string()), "save1.dat", slot(6));
            setChanged(earlier / "save1.dat", 60);
            setChanged(scratch.game / "save1.dat", 10);
            setWritable(scratch.game, writable);
            const Start start = startAndSave(scratch.game, dataHome);
            const std::string what = writable ? "writable: " : "read-only: ";
            if (!start.failure.empty() || start.loadSees != (writable ? 3 : 6))
                return what + "a load sees " + std::to_string(start.loadSees) + " " +
                       start.failure + "\n";
            if (fs::exists(earlier) != writable ||
                fs::exists(dataHome / "vnplayer" / "games" / key) == writable)
                return what + "the earlier folder was " + (writable ? "taken\n" : "left\n");
        }
        return "";
    });
}

// Once a data folder exists, the start writes nothing into the game folder to find out
// whether it can be written: the folder's time of change stays as it was.
TEST(RecordPlace, TheStartWritesNothingIntoTheGameFolder)
{
    for (const bool dataNewer : {true, false}) {
        SCOPED_TRACE(dataNewer ? "the data folder is used" : "the game folder is used");
        QTemporaryDir game, data;
        makeGame(game.path());
        const fs::path root = game.path().toStdString();
        const std::string key = desktop::gameKey(platform::GameFolder(root));
        const fs::path records = fs::path(data.path().toStdString()) / "vnplayer" / "games" / key;
        fs::create_directories(records);
        for (const char* name : {"state.dat", "cgmode.dat", "endlist.dat", "save1.dat"})
            fs::copy_file(root / name, records / name);
        const fs::path changed = (dataNewer ? records : root) / "save1.dat";
        writeGameFile(QString::fromStdString(changed.parent_path().string()), "save1.dat",
                      " 5 \r\n");
        fs::last_write_time(changed, fs::file_time_type::clock::now() + std::chrono::hours(1));
        fs::last_write_time(root, fs::file_time_type::clock::now() - std::chrono::hours(24));
        const auto before = fs::last_write_time(root);
        platform::GameFolder folder(root);
        desktop::RecordPlace place(folder, data.path().toStdString());
        EXPECT_EQ(fs::last_write_time(root), before);
        EXPECT_EQ(folder.recordsFolder() == records, dataNewer);
    }
}

// Keys fit the file system's limit of 255 bytes a name, with room for the hidden folder a
// fill makes and for "<key>.older-<n>", for any folder name up to that limit: a long name
// is cut at a character boundary (a code page 932 name read as text first), and the hash
// of the scenario is always whole, so two long names alike up to the cut stay apart.
TEST(RecordPlace, KeysFitTheNameLimitForAnyFolderName)
{
    QString kana;
    for (int i = 0; i < 120; ++i)
        kana += QStringLiteral("あ");
    QString wide;
    for (int i = 0; i < 63; ++i)
        wide += QStringLiteral("𠮷");
    const std::string names[] = {
        "game",
        kana.left(60).toStdString(),
        kana.left(79).toStdString(),
        kana.left(85).toStdString(),
        std::string(255, 'a'),
        "a" + wide.toStdString(),
        platform::toCp932(kana.left(20).toStdString()),
        platform::toCp932(kana.toStdString() + "ゲーム"),
    };
    const auto writeAt = [](const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    };
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const std::size_t room = desktop::maxKeyBytes - 17;
    for (const std::string& name : names) {
        SCOPED_TRACE(platform::decodeFileName(name).toStdString());
        ASSERT_LE(name.size(), 255u);
        writeAt(root / "one" / name / "datafile", "one\r\n");
        writeAt(root / "other" / name / "datafile", "other\r\n");
        const std::string key = desktop::gameKey(platform::GameFolder(root / "one" / name));
        EXPECT_LE(key.size() + std::string(".older-999").size(), 255u);
        EXPECT_NE(key, desktop::gameKey(platform::GameFolder(root / "other" / name)));
        ASSERT_GT(key.size(), 17u);
        EXPECT_EQ(key[key.size() - 17], '-');
        const std::string namePart = key.substr(0, key.size() - 17);
        if (name.size() <= room) {
            EXPECT_EQ(namePart, name);
        } else {
            // Text, cut where a character ends, no shorter than it must be.
            const QString read = QString::fromUtf8(namePart.data(), qsizetype(namePart.size()));
            EXPECT_EQ(read.toStdString(), namePart);
            EXPECT_EQ(platform::decodeFileName(name).toStdString().rfind(namePart, 0), 0u);
            EXPECT_GT(namePart.size() + 4, room);
            EXPECT_LE(namePart.size(), room);
        }
        // Names alike up to the cut, of the same scenario, share the key: one game, as when
        // a folder is renamed. Each here is made in a data folder of its own.
        const fs::path data = root / "data" / std::to_string(name.size());
        EXPECT_TRUE(fs::create_directories(data / key));
        EXPECT_TRUE(fs::create_directories(data / (key + ".older-999")));
    }
    fs::remove_all(root); // Qt cannot remove names that are not UTF-8
}

} // namespace
