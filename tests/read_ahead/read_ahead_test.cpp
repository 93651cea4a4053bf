#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer.h"
#include "platform/media/movie_decoder.h"
#include "platform/media/movie_device.h"
#include "platform/sound/wave_player.h"
#include "platform/ui/picture_file.h"
#include "desktop/settings.h"
#include "read_ahead/read_ahead.h"
#include "reading/reading_aids.h"
#include "view/player_view.h"
#include "support/demo_game.h"

// Reading ahead only does earlier what the story would do anyway: played with it and
// without, the story sends the same commands, shows the same pixels, keeps the same records
// and reports the same faults; and what it keeps stays within its bounds.

namespace {

namespace fs = std::filesystem;

// The demo (or a game made by the test), with reading ahead or without.
struct Game : DemoGame {
    explicit Game(bool readingAhead, const std::function<void(const QString&)>& makeGame = {})
    {
        if (makeGame)
            makeGame(folder.path());
        if (readingAhead)
            ahead.emplace(*window, read_ahead::ReadAhead::Options{});
        start();
    }
    // Lets the worker finish what the page asked of it, and the next page's text be drawn
    // unseen, as a reader's pause would.
    void pause()
    {
        if (!ahead)
            return;
        ahead->worker().waitUntilIdle();
        ahead->drawNextText();
    }

    std::optional<read_ahead::ReadAhead> ahead;
};

// What a play showed and did: each screen's stage, every MCI command, the boxes, and the
// records in the game folder at the end.
struct Trace {
    std::vector<QImage> stages;
    std::vector<QImage> messages; // the message label as shown
    std::vector<std::string> commands;
    std::vector<QString> boxes; // the game folder named GAME
    // The wave sound on at the end: whether it sounds, once or looping, and its length.
    std::string sound;
    std::map<std::string, std::string> records;

    void take(DemoGame& g)
    {
        const std::string root = g.window->gameFolder().root().string();
        commands.clear();
        for (const auto& entry : g.window->mci().log()) {
            std::string command = entry.command;
            if (const std::size_t at = command.find(root); at != std::string::npos)
                command.replace(at, root.size(), "GAME");
            commands.push_back(command);
        }
        const platform::WavePlayer& wave = g.window->wavePlayer();
        sound = std::to_string(wave.playing()) + " " + std::to_string(wave.playingOnce()) + " " +
                std::to_string(wave.lengthFrames());
        boxes.clear();
        for (const auto& box : g.host.boxes)
            boxes.push_back(QString(box.text).replace(g.folder.path(), QStringLiteral("GAME")));
        for (const auto& file : fs::directory_iterator(g.folder.path().toStdString())) {
            if (file.is_regular_file() && file.path().extension() == ".dat")
                records[file.path().filename().string()] = readGameFile(g.folder.path(), file.path().filename().string());
        }
    }
};

// A new game played along a route to its end with a save at its first choice, then that
// save loaded and played to the end again.
Trace play(bool readingAhead, const std::vector<int>& route)
{
    Game g(readingAhead);
    Trace trace;
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    std::size_t answered = 0;
    bool saved = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (int screens = 0; g.inStory() && screens < 100; ++screens) {
            g.pause();
            g.endTransition();
            trace.stages.push_back(g.window->ui.Picture1->canvas().copy());
            trace.messages.push_back(g.window->ui.Label1->grab().toImage());
            if (g.choiceShown() && !saved) {
                g.window->ui.save1->trigger();
                saved = true;
            }
            g.next(route, answered);
        }
        if (pass == 0) {
            g.window->ui.load1->trigger();
            answered = 0; // the load stands at the first choice again
        }
    }
    trace.take(g);
    return trace;
}

// Scene `scene` of the replay list (1 to 3) played to its end from the title, with every
// extra open.
Trace replay(bool readingAhead, int scene)
{
    Game g(readingAhead, [](const QString& folder) {
        writeGameFile(folder, "endlist.dat", "4\r\n1\r\n1\r\n1\r\n1\r\n");
    });
    Trace trace;
    g.run("SceneImage_Click", &MainWindow::SceneImage_Click);
    for (int i = 1; i < scene; ++i)
        g.run("MusicGo_Click", &MainWindow::MusicGo_Click);
    g.run("MusicPlay_Click", &MainWindow::MusicPlay_Click);
    std::size_t answered = 0;
    for (int screens = 0; g.inStory() && screens < 100; ++screens) {
        g.pause();
        g.endTransition();
        trace.stages.push_back(g.window->ui.Picture1->canvas().copy());
        g.next({0, 0, 0}, answered);
    }
    EXPECT_TRUE(g.window->state.titleMode) << "the replay ends at the title";
    trace.take(g);
    return trace;
}

// A new game skipped through, unread pages too, a tick at a time with no pause for the
// worker, the route's answers taken at the choices.
Trace skip(bool readingAhead, const std::vector<int>& route)
{
    DemoGame g;
    QTemporaryDir data;
    desktop::Settings settings;
    view::PlayerView view(*g.window, settings, {});
    reading::ReadingAids aids(*g.window, settings, view,
                              {fs::path(data.path().toStdString()) / "read-pages.txt", true});
    qint64 ms = 0;
    aids.setClock([&] { return ms; });
    settings.setSkipUnread(true);
    std::optional<read_ahead::ReadAhead> ahead;
    if (readingAhead)
        ahead.emplace(*g.window, read_ahead::ReadAhead::Options{});
    g.start();
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    Trace trace;
    std::size_t answered = 0;
    for (int ticks = 0; g.inStory() && ticks < 300; ++ticks) {
        if (g.choiceShown()) {
            g.next(route, answered);
        } else {
            aids.setSkipping(true);
            ms += reading::ReadingAids::skipInterval;
            aids.skipTick();
        }
        trace.stages.push_back(g.window->ui.Picture1->canvas().copy());
    }
    EXPECT_FALSE(g.inStory()) << "skipped to the end";
    trace.take(g);
    return trace;
}

void expectSame(const Trace& on, const Trace& off)
{
    ASSERT_EQ(on.stages.size(), off.stages.size());
    for (std::size_t i = 0; i < on.stages.size(); ++i)
        EXPECT_TRUE(on.stages[i] == off.stages[i]) << "the stage of screen " << i + 1;
    EXPECT_TRUE(on.messages == off.messages);
    EXPECT_EQ(on.commands, off.commands);
    EXPECT_EQ(on.boxes, off.boxes);
    EXPECT_EQ(on.records, off.records);
    EXPECT_EQ(on.sound, off.sound);
}

QByteArray jpeg(QColor colour, QSize size = {640, 480})
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 95);
    return bytes;
}

} // namespace

// Pages with pictures, transitions, music and sounds, each choice taken each way, a label
// jump, a save and a load: the same with reading ahead as without it.
TEST(ReadAhead, RoutesPlayTheSameWithAndWithout)
{
    const std::vector<std::vector<int>> routes = {{0, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    for (const auto& route : routes) {
        SCOPED_TRACE(::testing::PrintToString(route));
        expectSame(play(true, route), play(false, route));
    }
}

// A scene replayed from the extras, and the story skipped through each way: the same with
// reading ahead as without it.
TEST(ReadAhead, ReplaysAndSkipsPlayTheSameWithAndWithout)
{
    for (int scene = 1; scene <= 3; ++scene) {
        SCOPED_TRACE("replay of scene " + std::to_string(scene));
        expectSame(replay(true, scene), replay(false, scene));
    }
    for (const std::vector<int>& route : {std::vector<int>{0, 0, 0}, std::vector<int>{1, 1, 1}}) {
        SCOPED_TRACE("skip " + ::testing::PrintToString(route));
        expectSame(skip(true, route), skip(false, route));
    }
}

// The first page reads ahead the first story picture and the page's sounds, and prepares
// them. A file changed, gone or broken after that is shown, played or reported as it is when
// the story loads it, exactly as without reading ahead, and reading ahead itself says nothing.
TEST(ReadAhead, AFileChangedMissingOrBrokenAfterReadingAheadIsAsItIsNow)
{
    const std::size_t usualPictures = platform::ui::keptPictureLimit();
    {
        Game g(true);
        g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
        EXPECT_GT(platform::ui::keptPictureLimit(), usualPictures) << "more pictures kept in a story";
        const fs::path root = g.folder.path().toStdString();
        const read_ahead::ReadAhead::Needs needs = g.ahead->ahead();
        ASSERT_FALSE(needs.pictures.empty());
        EXPECT_EQ(needs.pictures.front(), (root / "data" / "001.jpg").string());
        ASSERT_EQ(needs.sounds.size(), 2u) << "the chime and the first voice";
        EXPECT_EQ(needs.sounds.front(), (root / "se" / "Chime.wav").string());
        ASSERT_EQ(needs.music.size(), 1u);
        EXPECT_EQ(needs.music.front(), (root / "midi" / "01.MID").string());
        EXPECT_EQ(needs.text.toStdString(), "森の奥に、琥珀色の窓がならぶ古い校舎があった。\n"
                                            "朝の光が、石だたみの道に長い影をのばしている。\n"
                                            "始業のチャイムが、森にひびいた。\n");
        g.pause();
        EXPECT_EQ(g.ahead->worker().done(), needs.pictures.size() + needs.sounds.size() + 1);
        const platform::Sequencer* music = g.window->mci().sequencer();
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->preparedPresets().empty(), music->soundfont().empty())
            << "the piece's instruments are loaded ahead";
        g.window->runHandler("endStory", [&] { g.window->endStory(); });
        g.pause();
        EXPECT_TRUE(music->preparedPresets().empty()) << "given back when the story ends";
        EXPECT_EQ(platform::ui::keptPictureLimit(), usualPictures);
        EXPECT_LE(platform::ui::keptPictureBytes(), usualPictures);
        EXPECT_EQ(platform::WavePlayer::keptBytes(), 0u);
    }
    {
        // The second choice: one answer leads to a movie, which is opened ahead and taken
        // over by the movie command.
        platform::forgetMovieModule();
        Game g(true);
        g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
        EXPECT_EQ(g.ahead->ahead().movie, "");
        std::size_t answered = 0;
        for (int choices = 0; choices < 2 && g.inStory();) {
            g.next({1}, answered);
            choices += g.choiceShown() ? 1 : 0;
            answered = 0;
        }
        ASSERT_TRUE(g.choiceShown());
        const fs::path root = g.folder.path().toStdString();
        EXPECT_EQ(g.ahead->ahead().movie, (root / "AVI" / "OP.MPG").string());
        g.pause();
        EXPECT_TRUE(platform::movieModuleLoaded());
        EXPECT_TRUE(platform::moviePrepared());
        for (int screens = 0; screens < 10 && !g.window->MMControl1.isOpen(); ++screens)
            g.next({0}, answered);
        ASSERT_TRUE(g.window->MMControl1.isOpen());
        EXPECT_FALSE(platform::moviePrepared()) << "taken over by the movie";
        g.window->runHandler("endStory", [&] { g.window->endStory(); });
        g.pause();
        EXPECT_FALSE(platform::moviePrepared());
    }
    const std::string otherSound = readGameFile(VNPLAYER_SOURCE_DIR "/demo", "se/rain.wav");
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::string> bytes; // none: removed
    };
    const Case cases[] = {
        {"picture changed", "data/001.jpg", jpeg(Qt::red).toStdString()},
        {"picture missing", "data/001.jpg", std::nullopt},
        {"picture broken", "data/001.jpg", "not a picture"},
        {"sound changed", "se/Chime.wav", otherSound},
        {"sound missing", "se/Chime.wav", std::nullopt},
        {"sound broken", "se/Chime.wav", "RIFF, not a wave"},
        {"music missing", "midi/01.MID", std::nullopt},
        {"music broken", "midi/01.MID", "MThd, not a piece"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace traces[2];
        for (bool readingAhead : {true, false}) {
            Game g(readingAhead);
            g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
            g.pause();
            if (c.bytes)
                writeGameFile(g.folder.path(), c.file, *c.bytes);
            else
                fs::remove(fs::path(g.folder.path().toStdString()) / c.file);
            g.run("imgAhead_Click", &MainWindow::imgAhead_Click);
            Trace& trace = traces[readingAhead ? 0 : 1];
            trace.stages.push_back(g.window->ui.Picture1->canvas().copy());
            trace.take(g);
        }
        expectSame(traces[0], traces[1]);
        const std::string name = c.name;
        if (name == "picture changed") {
            const QColor shown = traces[0].stages[0].pixelColor(320, 240);
            EXPECT_TRUE(shown.red() > 200 && shown.green() < 50) << "the red picture";
        } else if (name.starts_with("picture")) {
            EXPECT_FALSE(traces[0].boxes.empty()) << "the picture command reports it";
        }
    }
}

// A gallery page has the thumbnails of the pages its buttons turn to decoded ahead; the
// pages show the same, and a thumbnail changed after it was read ahead shows as it is now.
TEST(ReadAhead, GalleryPagesShowTheSameAndTheirNeighboursAreReadAhead)
{
    // Forty pictures on record, the odd ones seen, each with a thumbnail of its own colour.
    const auto makeGame = [](const QString& folder) {
        writeGameFile(folder, "endlist.dat", "4\r\n1\r\n1\r\n1\r\n1\r\n");
        std::string records = "40\r\n";
        for (int n = 1; n <= 40; ++n) {
            records += n % 2 ? "#TRUE#\r\n" : "#FALSE#\r\n";
            char name[32];
            std::snprintf(name, sizeof name, "data/smallsize/%03d.jpg", n);
            writeGameFile(folder, name, jpeg(QColor::fromHsv(n * 9, 200, 200), {160, 120}).toStdString());
        }
        writeGameFile(folder, "cgmode.dat", records);
    };
    Trace traces[2];
    for (const bool readingAhead : {true, false}) {
        Game g(readingAhead, makeGame);
        Trace& trace = traces[readingAhead ? 0 : 1];
        const auto shown = [&] {
            g.pause();
            trace.stages.push_back(g.window->ui.Picture1->canvas().copy());
        };
        g.run("CGImage_Click", &MainWindow::CGImage_Click);
        shown();
        if (readingAhead) {
            // Page 17 to 32: its eight seen thumbnails and the placeholder.
            EXPECT_EQ(g.ahead->worker().done(), 9u);
        }
        // Seen 19 is redrawn red after it was read ahead.
        writeGameFile(g.folder.path(), "data/smallsize/019.jpg", jpeg(Qt::red, {160, 120}).toStdString());
        for (auto turn : {&MainWindow::CGGo_Click, &MainWindow::CGGo_Click, &MainWindow::CGBack_Click,
                          &MainWindow::CGBack_Click}) {
            g.run("turn", turn);
            shown();
        }
        trace.take(g);
    }
    expectSame(traces[0], traces[1]);
    const QColor cell19 = traces[0].stages[1].pixelColor(2 * 160 + 80, 60);
    EXPECT_TRUE(cell19.red() > 200 && cell19.green() < 50) << "the thumbnail as it is now";
}

// Through a 10 000-page skip over forty pictures and three sounds, what is kept never
// passes its bounds, whether the worker keeps up or not.
TEST(ReadAhead, WhatIsKeptStaysWithinItsBoundsThroughTenThousandPages)
{
    Game g(true, [](const QString& folder) {
        const char* sounds[] = {"se\\door.wav", "se\\rain.wav", "se\\Chime.wav"};
        std::string scenario;
        for (int page = 0; page < 10000; ++page) {
            if (page % 10 == 0)
                scenario += ".c " + std::to_string(100 + page / 10 % 40) + "\r\n";
            if (page % 5 == 0)
                scenario += std::string(".n ") + sounds[page / 5 % 3] + "\r\n";
            scenario += "page " + std::to_string(page) + "\r\n.\r\n";
        }
        scenario += ".E\r\n";
        writeGameFile(folder, "datafile", scenario);
        for (int n = 100; n < 140; ++n)
            writeGameFile(folder, "data/" + std::to_string(n) + ".jpg",
                          jpeg(QColor::fromHsv(n * 9 % 360, 200, 200)).toStdString());
    });
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    const read_ahead::ReadAhead::Options budget;
    std::size_t pictures = 0;
    std::size_t sounds = 0;
    for (int page = 0; page < 10000 && g.inStory(); ++page) {
        g.run("imgAhead_Click", &MainWindow::imgAhead_Click);
        if (page % 1000 == 0)
            g.pause();
        pictures = std::max(pictures, platform::ui::keptPictureBytes());
        sounds = std::max(sounds, platform::WavePlayer::keptBytes());
    }
    EXPECT_LE(pictures, budget.pictureBytes);
    EXPECT_LE(sounds, budget.soundBytes);
    EXPECT_GT(pictures, platform::ui::keptPictureLimit()) << "more than the usual few, in the story";
    EXPECT_GT(g.ahead->worker().done(), 100u) << "pictures and sounds were prepared on the way";
    EXPECT_TRUE(g.host.boxes.empty());
}
