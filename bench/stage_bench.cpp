// Benchmarks of the stage: one frame of each transition kind on the real 640 x 480 stage
// image, and the picture command (JPEG decode, record write, refresh).

#include <QBuffer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>

#include <QApplication>
#include <QTest>

#include "bench_window.h"
#include "desktop/settings.h"
#include "platform/ui/host.h"
#include "shell/main_window.h"
#include "view/player_view.h"
#include "view/scaled_display.h"

namespace {

void writeJpeg(const QString& folder, const char* name, QColor tint)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixel(x, y, qRgb((x + tint.red()) & 0xFF, (y + tint.green()) & 0xFF,
                                        ((x ^ y) + tint.blue()) & 0xFF));
    picture.save(folder + "/data/" + name, "JPEG", 90);
}

struct StageGame {
    QTemporaryDir folder;
    SilentHost host;
    std::unique_ptr<MainWindow> window;

    StageGame()
    {
        QDir(folder.path()).mkpath("data");
        writeJpeg(folder.path(), "001.jpg", QColor(10, 20, 30));
        writeJpeg(folder.path(), "002.jpg", QColor(90, 60, 30));
        std::ofstream(folder.path().toStdString() + "/cgmode.dat", std::ios::binary)
            << "3\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n";
        window = std::make_unique<MainWindow>(
            WindowServices{.host = host,
                           .folder = platform::GameFolder(folder.path().toStdString()),
                           .manualClock = true});
        window->state.cgCount = 3;
        window->CGLoad("1");
    }
};

void transitionFrame(benchmark::State& state, void (MainWindow::*effect)(const std::string&),
                     int frames)
{
    StageGame game;
    MainWindow& w = *game.window;
    (w.*effect)("1");
    for (auto _ : state) {
        if (w.state.transitionKind == 0) {
            state.PauseTiming();
            (w.*effect)("1");
            state.ResumeTiming();
        }
        w.Timer1_Timer();
    }
    state.counters["frames"] = frames;
}

void BM_TransitionFrame_Squeeze(benchmark::State& state)
{
    transitionFrame(state, &MainWindow::EffectA, 21);
}
BENCHMARK(BM_TransitionFrame_Squeeze)->Unit(benchmark::kMicrosecond);

void BM_TransitionFrame_Shrink(benchmark::State& state)
{
    transitionFrame(state, &MainWindow::EffectB, 34);
}
BENCHMARK(BM_TransitionFrame_Shrink)->Unit(benchmark::kMicrosecond);

void BM_TransitionFrame_TurningCard(benchmark::State& state)
{
    transitionFrame(state, &MainWindow::EffectC, 48);
}
BENCHMARK(BM_TransitionFrame_TurningCard)->Unit(benchmark::kMicrosecond);

// One frame of the turning card drawn and painted into the window's backing store (Qt's
// offscreen platform, on a 1920 x 1080 screen), with the window at a zoom or full screen:
// the frame's own drawing, the view's scaling and Qt's paint of what changed.
void paintedFrame(benchmark::State& state, view::ViewOptions options)
{
    StageGame game;
    MainWindow& w = *game.window;
    desktop::Settings settings;
    view::PlayerView shown(w, settings, options);
    shown.show();
    if (!QTest::qWaitForWindowExposed(&w)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    w.EffectC("1");
    for (auto _ : state) {
        if (w.state.transitionKind == 0) {
            state.PauseTiming();
            w.EffectC("1");
            state.ResumeTiming();
        }
        w.Timer1_Timer();
        // The stage's update, then the view's, each painted when its turn comes.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.counters["scale"] = shown.display().scale();
}

void BM_TransitionFramePainted_1x(benchmark::State& state)
{
    paintedFrame(state, {1, false, false});
}
BENCHMARK(BM_TransitionFramePainted_1x)->Unit(benchmark::kMicrosecond);

void BM_TransitionFramePainted_3x(benchmark::State& state)
{
    paintedFrame(state, {3, false, false});
}
BENCHMARK(BM_TransitionFramePainted_3x)->Unit(benchmark::kMicrosecond);

void BM_TransitionFramePainted_FullScreen1920x1080(benchmark::State& state)
{
    paintedFrame(state, {std::nullopt, true, false});
}
BENCHMARK(BM_TransitionFramePainted_FullScreen1920x1080)->Unit(benchmark::kMicrosecond);

void BM_CGLoad(benchmark::State& state)
{
    StageGame game;
    for (auto _ : state)
        game.window->CGLoad("2");
}
BENCHMARK(BM_CGLoad)->Unit(benchmark::kMicrosecond);

} // namespace
