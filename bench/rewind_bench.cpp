// Going back a page: the memory the kept screens take (500 of them, each with a picture, its
// music and its text) and the time to put one screen back, its stage painted.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench_window.h"
#include "desktop/settings.h"
#include "rewind/rewind.h"
#include "view/player_view.h"

namespace {

// The demo's folder with a scenario of `pages` pages, each cutting to a picture, every
// tenth starting a piece of music and every seventh a looping sound.
struct LongStory {
    QTemporaryDir folder;
    std::unique_ptr<GameWindow> game;
    std::unique_ptr<desktop::Settings> settings;
    std::unique_ptr<view::PlayerView> view;
    std::unique_ptr<rewinding::Rewind> rewinder;

    explicit LongStory(int pages)
    {
        const std::filesystem::path root = folder.path().toStdString();
        std::filesystem::copy(VNPLAYER_SOURCE_DIR "/demo", root, std::filesystem::copy_options::recursive);
        std::ofstream script(root / "datafile", std::ios::binary | std::ios::trunc);
        for (int page = 1; page <= pages; ++page) {
            script << ".c " << (page % 6 + 1) << "\r\n";
            if (page % 10 == 1)
                script << ".x midi\\01.mid\r\n";
            if (page % 7 == 1)
                script << ".r se\\rain.wav\r\n";
            script << "Page " << page << ": a line of text about as long as the story's own lines.\r\n"
                   << "And a second line, as most pages have.\r\n.\r\n";
        }
        script.close();
        game = std::make_unique<GameWindow>(folder.path());
        settings = std::make_unique<desktop::Settings>();
        view = std::make_unique<view::PlayerView>(**game, *settings, view::ViewOptions{});
        rewinder = std::make_unique<rewinding::Rewind>(
            **game, view->menu(), rewinding::Rewind::Options{root / "places", "bench-0123456789abcdef", false});
        MainWindow& w = **game;
        w.runHandler("Form_Load", [&w] { w.Form_Load(); });
        for (int i = 0; i < 4; ++i)
            w.runHandler("Timer2_Timer", [&w] { w.Timer2_Timer(); });
        w.runHandler("NewGameImage_Click", [&w] { w.NewGameImage_Click(); });
        for (int page = 1; page < pages; ++page)
            w.runHandler("imgAhead_Click", [&w] { w.imgAhead_Click(); });
    }
};

void BM_RewindKeeps500Screens(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        LongStory story(520);
        bytes = story.rewinder->memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["screens"] = rewinding::Rewind::keptScreens;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["bytes_per_screen"] = static_cast<double>(bytes) / rewinding::Rewind::keptScreens;
}
BENCHMARK(BM_RewindKeeps500Screens)->Unit(benchmark::kMillisecond)->Iterations(1);

// One screen back, painted; the read-on that follows is not timed.
void BM_RewindOneScreen(benchmark::State& state)
{
    LongStory story(60);
    MainWindow& w = **story.game;
    story.view->show();
    GameWindow::paint();
    for (auto _ : state) {
        story.rewinder->goBack();
        GameWindow::paint();
        state.PauseTiming();
        w.runHandler("imgAhead_Click", [&w] { w.imgAhead_Click(); });
        GameWindow::paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RewindOneScreen)->Unit(benchmark::kMillisecond);

} // namespace
