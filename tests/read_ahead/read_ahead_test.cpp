#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "platform/mci/mci_service.h"
#include "platform/ui/picture_file.h"
#include "read_ahead/read_ahead.h"
#include "support/game_files.h"
#include "support/test_window.h"

// Reading ahead only does earlier what the story would do anyway: played with it and
// without, the story sends the same commands, shows the same pixels, keeps the same records
// and reports the same faults; and what it keeps stays within its bounds.

namespace {

namespace fs = std::filesystem;

// The demo (or a game made by the test), with reading ahead or without.
struct Game : TestWindow {
    explicit Game(bool readingAhead, const std::function<void(const QString&)>& makeGame = {})
    {
        copyDemoGame(folder.path());
        if (makeGame)
            makeGame(folder.path());
        if (readingAhead)
            ahead.emplace(*window, read_ahead::ReadAhead::Options{});
        run("Form_Load", &MainWindow::Form_Load);
        for (int i = 0; i < 4; ++i)
            run("Timer2_Timer", &MainWindow::Timer2_Timer);
    }
    void run(const char* name, void (MainWindow::*handler)())
    {
        window->runHandler(name, [this, handler] { ((*window).*handler)(); });
    }
    bool choiceShown() const { return !window->ui.imgSel[0]->isHidden(); }
    bool inStory() const { return window->storyWatch.storyRunning() && !window->state.titleMode; }
    // Lets the worker finish what the page asked of it, as a reader's pause would.
    void pause()
    {
        if (ahead)
            ahead->worker().waitUntilIdle();
    }
    void next(const std::vector<int>& route, std::size_t& answered)
    {
        if (choiceShown()) {
            const int answer = route.at(answered++ % route.size());
            window->runHandler("imgSel_Click", [&] { window->imgSel_Click(answer); });
            return;
        }
        while (window->state.transitionKind != 0)
            run("Timer1_Timer", &MainWindow::Timer1_Timer);
        run("imgAhead_Click", &MainWindow::imgAhead_Click);
    }

    std::optional<read_ahead::ReadAhead> ahead;
};

// What a play showed and did: each screen's stage, every MCI command, the boxes, and the
// records in the game folder at the end.
struct Trace {
    std::vector<QImage> stages;
    std::vector<std::string> commands;
    std::vector<QString> boxes; // the game folder named GAME
    std::map<std::string, std::string> records;

    void take(Game& g)
    {
        const std::string root = g.window->gameFolder().root().string();
        commands.clear();
        for (const auto& entry : g.window->mci().log()) {
            std::string command = entry.command;
            if (const std::size_t at = command.find(root); at != std::string::npos)
                command.replace(at, root.size(), "GAME");
            commands.push_back(command);
        }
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
            while (g.window->state.transitionKind != 0)
                g.run("Timer1_Timer", &MainWindow::Timer1_Timer);
            trace.stages.push_back(g.window->ui.Picture1->canvas().copy());
            if (g.choiceShown() && !saved) {
                g.window->ui.save1->trigger();
                saved = true;
            }
            g.next(route, answered);
        }
        if (pass == 0)
            g.window->ui.load1->trigger();
    }
    trace.take(g);
    return trace;
}

void expectSame(const Trace& on, const Trace& off)
{
    ASSERT_EQ(on.stages.size(), off.stages.size());
    for (std::size_t i = 0; i < on.stages.size(); ++i)
        EXPECT_TRUE(on.stages[i] == off.stages[i]) << "the stage of screen " << i + 1;
    EXPECT_EQ(on.commands, off.commands);
    EXPECT_EQ(on.boxes, off.boxes);
    EXPECT_EQ(on.records, off.records);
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

// What the first page reads ahead is the first story picture; prepared, it is kept. A file
// changed, gone or broken after that is shown or reported as it is when the story loads it,
// exactly as without reading ahead, and reading ahead itself says nothing.
TEST(ReadAhead, AFileChangedMissingOrBrokenAfterReadingAheadIsAsItIsNow)
{
    {
        Game g(true);
        g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
        const fs::path first = fs::path(g.folder.path().toStdString()) / "data" / "001.jpg";
        ASSERT_FALSE(g.ahead->picturesAhead().empty());
        EXPECT_EQ(g.ahead->picturesAhead().front(), first);
        g.pause();
        EXPECT_GT(g.ahead->worker().done(), 0u);
    }
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"changed", [](const fs::path& file) {
             writeGameFile(QString::fromStdString(file.parent_path().string()), file.filename().string(),
                           jpeg(Qt::red).toStdString());
         }},
        {"missing", [](const fs::path& file) { fs::remove(file); }},
        {"broken", [](const fs::path& file) {
             writeGameFile(QString::fromStdString(file.parent_path().string()), file.filename().string(),
                           "not a picture");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace traces[2];
        for (bool readingAhead : {true, false}) {
            Game g(readingAhead);
            g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
            g.pause();
            c.change(fs::path(g.folder.path().toStdString()) / "data" / "001.jpg");
            g.run("imgAhead_Click", &MainWindow::imgAhead_Click);
            Trace& trace = traces[readingAhead ? 0 : 1];
            trace.stages.push_back(g.window->ui.Picture1->canvas().copy());
            trace.take(g);
        }
        expectSame(traces[0], traces[1]);
        if (std::string(c.name) == "changed") {
            const QColor shown = traces[0].stages[0].pixelColor(320, 240);
            EXPECT_TRUE(shown.red() > 200 && shown.green() < 50) << "the red picture";
        } else {
            EXPECT_FALSE(traces[0].boxes.empty()) << "the picture command reports it";
        }
    }
}

// Through a 10 000-page skip over forty pictures, the kept pictures never pass their bound,
// whether the worker keeps up or not.
TEST(ReadAhead, KeptPicturesStayWithinTheirBoundThroughTenThousandPages)
{
    Game g(true, [](const QString& folder) {
        std::string scenario;
        for (int page = 0; page < 10000; ++page) {
            if (page % 10 == 0)
                scenario += ".c " + std::to_string(100 + page / 10 % 40) + "\r\n";
            scenario += "page " + std::to_string(page) + "\r\n.\r\n";
        }
        scenario += ".E\r\n";
        writeGameFile(folder, "datafile", scenario);
        for (int n = 100; n < 140; ++n)
            writeGameFile(folder, "data/" + std::to_string(n) + ".jpg",
                          jpeg(QColor::fromHsv(n * 9 % 360, 200, 200)).toStdString());
    });
    g.run("NewGameImage_Click", &MainWindow::NewGameImage_Click);
    const qsizetype limit = platform::ui::keptPictureLimit();
    qsizetype most = 0;
    for (int page = 0; page < 10000 && g.inStory(); ++page) {
        g.run("imgAhead_Click", &MainWindow::imgAhead_Click);
        most = std::max(most, platform::ui::keptPictureBytes());
        if (page % 1000 == 0)
            g.pause();
    }
    g.pause();
    most = std::max(most, platform::ui::keptPictureBytes());
    EXPECT_LE(most, limit);
    EXPECT_GT(g.ahead->worker().done(), 100u) << "pictures were prepared on the way";
    EXPECT_TRUE(g.host.boxes.empty());
}
