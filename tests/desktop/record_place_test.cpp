#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <functional>
#include <sys/mount.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop/record_place.h"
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

} // namespace
