// Skipping the whole demo story, from a new game to its end (answering each choice at once):
// the pages a second the skip reaches, and what it costs. "_Ticks" calls the skip's tick
// handler back to back, so it measures the work of a skipped page alone, with (access:1) or
// without the accessibility aids attached and reading aloud on; "_RealTime" lets
// the skip's own timer drive the shown window through Qt's event loop, pages painted, as a
// player holding Ctrl sees it, and reports the CPU time the process spent meanwhile.

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "access/accessibility.h"
#include "access/speech.h"
#include "bench_window.h"
#include "desktop/settings.h"
#include "reading/reading_aids.h"
#include "view/player_view.h"

namespace {

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A speech service that takes each text and is done with it at once.
class SilentSpeech : public a11y::Speech {
public:
    void check(std::function<void(const QString&)> answer) override { answer({}); }
    void say(const QString& text) override { benchmark::DoNotOptimize(text.size()); }
    void stop() override {}
    bool speaking() const override { return false; }
    void setRate(double) override {}
    void setVolume(double) override {}
};

// The demo on a fresh copy, on its title, with the reading aids around it (skipping unread
// pages too, since every page of a fresh copy is unread), and the accessibility aids if
// asked.
struct SkippedDemo {
    QTemporaryDir folder;
    std::unique_ptr<GameWindow> game;
    std::unique_ptr<desktop::Settings> settings;
    std::unique_ptr<view::PlayerView> view;
    std::unique_ptr<reading::ReadingAids> aids;
    std::unique_ptr<a11y::Accessibility> access;
    std::vector<int> answers = {1, 0, 0};

    explicit SkippedDemo(bool manualClock, bool withAccess = false)
    {
        std::filesystem::copy(VNPLAYER_SOURCE_DIR "/demo", folder.path().toStdString(),
                              std::filesystem::copy_options::recursive);
        game = std::make_unique<GameWindow>(folder.path());
        settings = std::make_unique<desktop::Settings>();
        settings->setSkipUnread(true);
        view = std::make_unique<view::PlayerView>(**game, *settings, view::ViewOptions{});
        aids = std::make_unique<reading::ReadingAids>(
            **game, *settings, *view,
            reading::ReadingAids::Options{folder.path().toStdString() + "/read-pages.txt", manualClock});
        if (withAccess) {
            access = std::make_unique<a11y::Accessibility>(
                **game, *settings, *view,
                a11y::Accessibility::Options{std::make_unique<SilentSpeech>(), manualClock});
            access->setSelfVoicing(true);
        }
        MainWindow& w = **game;
        w.runHandler("Form_Load", [&w] { w.Form_Load(); });
        for (int i = 0; i < 4; ++i)
            w.runHandler("Timer2_Timer", [&w] { w.Timer2_Timer(); });
    }
    ~SkippedDemo()
    {
        if (access)
            access->setSelfVoicing(false);
        access.reset();
        aids.reset();
        view.reset();
    }

    MainWindow& window() { return **game; }
    bool atTheEnd() { return window().state.titleMode; }
    void newGame()
    {
        window().runHandler("NewGameImage_Click", [this] { window().NewGameImage_Click(); });
    }
    // Answers a choice on screen, and turns the skip on again (a choice turns it off).
    void keepGoing()
    {
        MainWindow& w = window();
        if (!w.ui.imgSel[0]->isHidden() && !answers.empty()) {
            const int answer = answers.front();
            answers.erase(answers.begin());
            w.runHandler("imgSel_Click", [&w, answer] { w.imgSel_Click(answer); });
        }
        if (!aids->skipToggled())
            aids->setSkipping(true);
    }
    std::size_t pages() const { return aids->history().pages(); }
};

void BM_SkipDemoStory_Ticks(benchmark::State& state)
{
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SkippedDemo demo(true, state.range(0) != 0);
        demo.newGame();
        state.ResumeTiming();
        for (int tick = 0; tick < 1000 && !demo.atTheEnd(); ++tick) {
            demo.keepGoing();
            demo.aids->skipTick();
        }
        state.PauseTiming();
        if (!demo.atTheEnd())
            state.SkipWithError("the skip did not reach the end of the demo");
        pages += demo.pages();
        state.ResumeTiming();
    }
    state.counters["pages"] = benchmark::Counter(double(pages) / double(state.iterations()));
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkipDemoStory_Ticks)->Arg(0)->Arg(1)->ArgNames({"access"})->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SkipDemoStory_RealTime(benchmark::State& state)
{
    double cpu = 0;
    double wall = 0;
    std::size_t pages = 0;
    for (auto _ : state) {
        SkippedDemo demo(false);
        demo.view->show();
        QApplication::processEvents();
        QEventLoop loop;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (demo.atTheEnd())
                loop.quit();
            else
                demo.keepGoing();
        });
        const double cpuFrom = processSeconds();
        const double wallFrom = wallSeconds();
        demo.newGame();
        demo.aids->setSkipping(true);
        watch.start();
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        const double took = wallSeconds() - wallFrom;
        cpu += processSeconds() - cpuFrom;
        wall += took;
        state.SetIterationTime(took);
        if (!demo.atTheEnd())
            state.SkipWithError("the skip did not reach the end of the demo in 30 s");
        pages += demo.pages();
    }
    state.counters["pages"] = benchmark::Counter(double(pages) / double(state.iterations()));
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) / wall);
    state.counters["cpu_percent"] = benchmark::Counter(100.0 * cpu / wall);
}
BENCHMARK(BM_SkipDemoStory_RealTime)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
