// Benchmarks of the engine as the player drives it, through the main window's handlers:
// reading on through a generated 10 MB scenario, a load at its last save point against a
// plain scan from the top, one page of the CG gallery, and a click on a page that starts
// with a picture. The "_Painted" variants also let Qt paint the updated widgets (into the
// offscreen platform's backing store), which the handlers alone only schedule.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/cp932.h"
#include "platform/ui/host.h"
#include "bench_window.h"
#include "shell/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// A picture with some detail in it, so that JPEG decoding does real work.
void writePicture(const QString& path, int width, int height, int seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb((x * 3 + seed * 40) & 0xFF, (y * 5 + seed * 17) & 0xFF,
                                        ((x ^ y) + seed * 90) & 0xFF));
        }
    }
    if (!picture.save(path, "JPEG", 90)) {
        std::fprintf(stderr, "engine benchmark: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void writeFile(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// Dates a file an hour back, as a game folder's files are: the scenario reader keeps what it
// has read only from a file that has not changed for a moment, and a file written just now
// would be read again at every open.
void ageFile(const QString& path)
{
    const std::filesystem::path file = path.toStdString();
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
}

// The picture-seen record with `count` pictures, all seen or none.
std::string cgRecords(int count, bool seen)
{
    std::string records = std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        records += seen ? "#TRUE#\r\n" : "#FALSE#\r\n";
    return records;
}

// Text lines of the generated story, written in UTF-8 here and stored as CP932 like the
// game's own scenario.
const std::string& storyLine(int n)
{
    static const std::string lines[] = {
        platform::toCp932("夕暮れの坂道を、二人はゆっくりと下っていった。"),
        platform::toCp932("「明日もまた、この道で会えるかな」と彼女は言った。"),
        platform::toCp932("遠くの鐘が六つ鳴り、町に灯りがともりはじめる。"),
        platform::toCp932("窓辺の猫が、のびをしてから静かに目を閉じた。"),
    };
    return lines[n % 4];
}

// About 10 MB of pages in the shape of the game's script: two text lines, a command that
// reads on (".q", a letter without a meaning), on every second page a save point (".p N",
// each number once, so the last one lies near the end of the file), a third text line and
// the page end ".". Also a slot file holding the last save point and the loading picture.
// Made once; the folder outlives every window opened over it.
struct BigScenario {
    QTemporaryDir folder;
    std::size_t lines = 0;
    std::size_t firstPageLines = 0;
    int lastSavePoint = 0;

    BigScenario()
    {
        QDir(folder.path()).mkpath("data");
        std::string script;
        script.reserve(11u << 20);
        for (int page = 0; script.size() < 10u << 20; ++page) {
            const std::size_t before = lines;
            script += storyLine(page) + "\r\n" + storyLine(page + 1) + "\r\n";
            script += ".q read on\r\n";
            lines += 3;
            if (page % 2 == 0) {
                lastSavePoint = page / 2 + 1;
                script += ".p " + std::to_string(lastSavePoint) + "\r\n";
                ++lines;
            }
            script += storyLine(page + 2) + "\r\n.\r\n";
            lines += 2;
            if (page == 0)
                firstPageLines = lines - before;
        }
        writeFile(folder.filePath("datafile"), script);
        ageFile(folder.filePath("datafile"));
        writeFile(folder.filePath("cgmode.dat"), cgRecords(6, false));
        writePicture(folder.filePath("data/nowload.jpg"), 640, 480, 7);
        // As the slot writer prints a number: a blank, the digits, a blank, CR LF.
        std::string slot(1, ' ');
        slot += std::to_string(lastSavePoint);
        slot += " \r\n";
        writeFile(folder.filePath("save1.dat"), slot);
    }
};

BigScenario& bigScenario()
{
    static BigScenario scenario;
    return scenario;
}

// Every line from the start of a new game to the end of the scenario, one click a page.
// The start itself (opening and indexing the file, the first page) is outside the timing;
// BM_OpenAndIndex10MB measures it.
void BM_ReadOnThroughput10MB(benchmark::State& state)
{
    BigScenario& big = bigScenario();
    GameWindow game(big.folder.path());
    MainWindow& w = *game;
    std::size_t clicks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.NewGame_Click();
        state.ResumeTiming();
        while (!w.scenario.atEnd()) {
            w.imgAhead_Click();
            ++clicks;
        }
    }
    const auto linesRead = static_cast<std::int64_t>(big.lines - big.firstPageLines);
    state.SetItemsProcessed(state.iterations() * linesRead);
    state.counters["lines"] = double(linesRead);
    state.counters["clicks_per_s"] = benchmark::Counter(double(clicks),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadOnThroughput10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The way the original program found a save point: from the top, line by line, comparing
// each line from its second character with "p N".
bool scanForSavePoint(ScenarioFile& file, const std::string& wanted)
{
    file.rewind();
    while (!file.atEnd()) {
        const std::string line = file.readLine();
        if (line.size() > 1 && line.compare(1, std::string::npos, wanted) == 0)
            return true;
    }
    return false;
}

// A load at the last save point of the 10 MB scenario as the game makes it: state.savePoint,
// then LoadPart (the scenario opened again, the save point sought, its page read). Only the
// load is in the timed loop. Outside it, a fixed five times each: the plain scan for the same
// save point in an open file, and reading and indexing the file in a fresh ScenarioFile; and
// once, before the loop, the first load of the window, which has not read the file yet.
// Counters: the load's median, the scan's, the scan over the load (the target is 100 or
// more), the first load and the fresh open.
void BM_LoadAtLastSavePoint10MB(benchmark::State& state)
{
    BigScenario& big = bigScenario();
    GameWindow game(big.folder.path());
    MainWindow& w = *game;
    const platform::GameFolder folder(big.folder.path().toStdString());
    const std::string wanted = "p " + std::to_string(big.lastSavePoint);
    ScenarioFile plain;
    plain.open(folder, "datafile");

    std::vector<double> scan;
    std::vector<double> freshOpen;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point t0 = Clock::now();
        const bool found = scanForSavePoint(plain, wanted);
        const Clock::time_point t1 = Clock::now();
        ScenarioFile fresh;
        fresh.open(folder, "datafile");
        const Clock::time_point t2 = Clock::now();
        if (!found || !fresh.isOpen()) {
            state.SkipWithError("the plain scan did not find the last save point");
            return;
        }
        scan.push_back(secondsBetween(t0, t1));
        freshOpen.push_back(secondsBetween(t1, t2));
    }

    const auto loadOnce = [&] {
        w.ui.txtTell->setText(QString());
        const Clock::time_point t0 = Clock::now();
        w.state.savePoint = static_cast<std::int16_t>(big.lastSavePoint);
        w.LoadPart();
        const double seconds = secondsBetween(t0, Clock::now());
        return w.ui.txtTell->text().isEmpty() ? -1.0 : seconds;
    };
    const double firstLoad = loadOnce();
    std::vector<double> load;
    for (auto _ : state)
        load.push_back(loadOnce());
    if (firstLoad < 0 || std::find(load.begin(), load.end(), -1.0) != load.end()) {
        state.SkipWithError("the load did not reach the last save point");
        return;
    }
    // Medians: on a busy machine a few runs are cut off the CPU, and a mean would carry them
    // into the ratio.
    state.counters["load_us"] = median(load) * 1e6;
    state.counters["scan_ms"] = median(scan) * 1e3;
    state.counters["scan_over_load"] = median(scan) / median(load);
    state.counters["first_load_ms"] = firstLoad * 1e3;
    state.counters["fresh_open_ms"] = median(freshOpen) * 1e3;
}
BENCHMARK(BM_LoadAtLastSavePoint10MB)->Unit(benchmark::kMicrosecond);

// The whole load from slot 1 as the load screen's button runs it: the slot read, the game
// screen laid out, the loading picture shown, then the load above.
void BM_LoadSlotAtLastSavePoint10MB(benchmark::State& state)
{
    GameWindow game(bigScenario().folder.path());
    MainWindow& w = *game;
    for (auto _ : state)
        w.LoadSlot(1);
    if (w.ui.txtTell->text().isEmpty())
        state.SkipWithError("the slot did not load");
}
BENCHMARK(BM_LoadSlotAtLastSavePoint10MB)->Unit(benchmark::kMillisecond);

// A game folder with sixteen seen 160 x 120 thumbnails and their records read, showing
// the gallery's first page.
struct GalleryGame {
    QTemporaryDir folder;
    std::unique_ptr<GameWindow> game;

    GalleryGame()
    {
        QDir(folder.path()).mkpath("data/smallsize");
        for (int n = 1; n <= 16; ++n) {
            writePicture(folder.filePath(QString::asprintf("data/smallsize/%03d.jpg", n)), 160,
                         120, n);
        }
        writePicture(folder.filePath("data/smallsize/nothing.jpg"), 160, 120, 0);
        writeFile(folder.filePath("cgmode.dat"), cgRecords(16, true));
        game = std::make_unique<GameWindow>(folder.path());
        MainWindow& w = **game;
        w.ReadCGRecords();
        w.state.cgPageFirst = 1;
        w.show();
        GameWindow::paint();
    }
};

void BM_GalleryPage16(benchmark::State& state)
{
    GalleryGame gallery;
    MainWindow& w = **gallery.game;
    for (auto _ : state)
        w.DrawCGPage(true);
}
BENCHMARK(BM_GalleryPage16)->Unit(benchmark::kMillisecond);

void BM_GalleryPage16_Painted(benchmark::State& state)
{
    GalleryGame gallery;
    MainWindow& w = **gallery.game;
    for (auto _ : state) {
        w.DrawCGPage(true);
        GameWindow::paint();
    }
}
BENCHMARK(BM_GalleryPage16_Painted)->Unit(benchmark::kMillisecond);

// A scenario of identical pages, each a cut-in of a 640 x 480 picture (".c 1", which
// also rewrites the picture-seen record), the commands given, and three text lines; the
// game is started, so each click reads one such page. `demoFiles` are copied from the demo
// game into the folder first (the demo's name, then the name in the folder).
struct PicturePages {
    QTemporaryDir folder;
    std::unique_ptr<GameWindow> game;

    explicit PicturePages(const std::string& commands = "",
                          const std::vector<std::pair<QString, QString>>& demoFiles = {},
                          bool soundDevice = false)
    {
        QDir(folder.path()).mkpath("data");
        writePicture(folder.filePath("data/001.jpg"), 640, 480, 1);
        for (const auto& [from, to] : demoFiles)
            copyFromDemo(from, to);
        std::string script;
        for (int page = 0; page < 1000; ++page) {
            script += ".c 1\r\n" + commands + storyLine(page) + "\r\n" + storyLine(page + 1)
                      + "\r\n" + storyLine(page + 2) + "\r\n.\r\n";
        }
        writeFile(folder.filePath("datafile"), script);
        writeFile(folder.filePath("cgmode.dat"), cgRecords(6, false));
        game = std::make_unique<GameWindow>(folder.path(), soundDevice);
        MainWindow& w = **game;
        w.ReadCGRecords();
        w.show();
        w.NewGame_Click();
        // Music and sound effects on, as the demo's settings have them: otherwise ".x" and
        // ".n" would end the click.
        w.state.bgmSetting = 1;
        w.state.seSetting = 1;
        GameWindow::paint();
    }

    void copyFromDemo(const QString& from, const QString& to)
    {
        QDir(folder.path()).mkpath(QFileInfo(folder.filePath(to)).path());
        if (!QFile::copy(QStringLiteral(VNPLAYER_SOURCE_DIR "/demo/") + from, folder.filePath(to))) {
            std::fprintf(stderr, "engine benchmark: cannot copy the demo's %s\n", qPrintable(from));
            std::abort();
        }
    }

    // One click; at the end of the file the scenario goes back to its top, untimed.
    void click(benchmark::State& state)
    {
        MainWindow& w = **game;
        if (w.scenario.atEnd()) {
            state.PauseTiming();
            w.scenario.rewind();
            state.ResumeTiming();
        }
        w.imgAhead_Click();
    }
};

void BM_ClickToPageWithPicture(benchmark::State& state)
{
    PicturePages pages;
    for (auto _ : state)
        pages.click(state);
}
BENCHMARK(BM_ClickToPageWithPicture)->Unit(benchmark::kMillisecond);

void BM_ClickToPageWithPicture_Painted(benchmark::State& state)
{
    PicturePages pages;
    for (auto _ : state) {
        pages.click(state);
        GameWindow::paint();
    }
}
BENCHMARK(BM_ClickToPageWithPicture_Painted)->Unit(benchmark::kMillisecond);

// The demo's first story page: a picture, its music and a sound, with the demo's own
// MIDI and wave files, and the sound device open as in the player (the music plays on the
// audio thread meanwhile).
void BM_ClickToPageWithPictureMusicAndSound(benchmark::State& state)
{
    PicturePages pages(".x midi\\01.mid\r\n.n se\\chime.wav\r\n",
                       {{"midi/01.MID", "midi/01.mid"}, {"se/Chime.wav", "se/chime.wav"}}, true);
    for (auto _ : state)
        pages.click(state);
}
BENCHMARK(BM_ClickToPageWithPictureMusicAndSound)->Unit(benchmark::kMillisecond);

} // namespace
