// Reading ahead: the click to a page that cuts to a picture never shown before, with the
// picture decoded ahead on the worker (as while the reader reads the page before) and
// without; and the time to read the scenario ahead from a page.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <chrono>
#include <random>

#include "bench_window.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer.h"
#include "platform/ui/picture_file.h"
#include "read_ahead/read_ahead.h"

namespace {

// A 640 × 480 picture as busy as a photograph: every pixel its own, saved at quality 90.
void writePhotoLike(const std::filesystem::path& file, unsigned seed)
{
    std::mt19937 random(seed);
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(int(random() & 0xFF), (x + y + int(random() % 64)) & 0xFF, int(random() & 0xFF));
    }
    picture.save(QString::fromStdString(file.string()), "JPEG", 90);
}

// The demo's folder with `pages` pages, each cutting to a picture of its own.
struct NewPictures {
    QTemporaryDir folder;
    std::unique_ptr<GameWindow> game;
    std::optional<read_ahead::ReadAhead> ahead;

    NewPictures(int pages, bool readingAhead)
    {
        const std::filesystem::path root = folder.path().toStdString();
        std::filesystem::copy(VNPLAYER_SOURCE_DIR "/demo", root, std::filesystem::copy_options::recursive);
        std::ofstream script(root / "datafile", std::ios::binary | std::ios::trunc);
        for (int page = 0; page < pages; ++page) {
            writePhotoLike(root / "data" / (std::to_string(100 + page) + ".jpg"), unsigned(page));
            script << ".c " << 100 + page << "\r\nPage " << page << ", a line of text.\r\n.\r\n";
        }
        script.close();
        game = std::make_unique<GameWindow>(folder.path());
        if (readingAhead)
            ahead.emplace(**game, read_ahead::ReadAhead::Options{});
        MainWindow& w = **game;
        w.runHandler("Form_Load", [&w] { w.Form_Load(); });
        for (int i = 0; i < 4; ++i)
            w.runHandler("Timer2_Timer", [&w] { w.Timer2_Timer(); });
        w.runHandler("NewGameImage_Click", [&w] { w.NewGameImage_Click(); });
    }
};

// Argument 1: read ahead (the worker done before the click, as a reader's pause allows);
// 0: without. There are more pictures than are kept, so none is ever decoded already.
void BM_ClickToPageWithNewPicture(benchmark::State& state)
{
    NewPictures story(40, state.range(0) == 1);
    MainWindow& w = **story.game;
    for (auto _ : state) {
        state.PauseTiming();
        if (w.scenario.atEnd() || !w.storyWatch.storyRunning()) {
            w.runHandler("NewGameImage_Click", [&w] { w.NewGameImage_Click(); });
        }
        if (story.ahead)
            story.ahead->worker().waitUntilIdle();
        state.ResumeTiming();
        w.runHandler("imgAhead_Click", [&w] { w.imgAhead_Click(); });
        GameWindow::paint();
    }
    state.counters["kept_MiB"] = double(platform::ui::keptPictureBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ClickToPageWithNewPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the demo's scenario ahead from its first page: the lines to the first choice, and
// the pictures and sounds they load.
void BM_ScanAheadFromAPage(benchmark::State& state)
{
    NewPictures story(0, true);
    std::filesystem::copy_file(VNPLAYER_SOURCE_DIR "/demo/datafile",
                               std::filesystem::path(story.folder.path().toStdString()) / "datafile",
                               std::filesystem::copy_options::overwrite_existing);
    MainWindow& w = **story.game;
    w.runHandler("NewGameImage_Click", [&w] { w.NewGameImage_Click(); });
    read_ahead::ReadAhead::Needs needs;
    for (auto _ : state)
        needs = story.ahead->ahead();
    state.counters["pictures_queued"] = double(needs.pictures.size());
    state.counters["sounds_queued"] = double(needs.sounds.size());
}
BENCHMARK(BM_ScanAheadFromAPage)->Unit(benchmark::kMicrosecond);

// The demo's first story page, which cuts to a picture, starts a piece and plays a sound,
// reached by the click on the page before, with the sound device open as in the player.
// Each pass touches the picture and the sound first (so neither is kept from the pass
// before) and starts the story again; the piece's instruments are let go when it closes.
// First argument: 0 TimGM6mb, 1 FluidR3_GM; second: 1 read ahead (done before the click,
// as a reader's pause allows), 0 without.
void BM_ClickToTheDemosPictureMusicAndSoundPage(benchmark::State& state)
{
    const std::filesystem::path soundfont = state.range(0) == 0 ? "/usr/share/sounds/sf2/TimGM6mb.sf2"
                                                                : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    if (!std::filesystem::exists(soundfont)) {
        state.SkipWithError("the soundfont is not installed");
        return;
    }
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    std::filesystem::copy(VNPLAYER_SOURCE_DIR "/demo", root, std::filesystem::copy_options::recursive);
    GameWindow game(folder.path(), true, {soundfont});
    MainWindow& w = *game;
    std::optional<read_ahead::ReadAhead> ahead;
    if (state.range(1) == 1)
        ahead.emplace(w, read_ahead::ReadAhead::Options{});
    w.mci().sequencer()->waitForSoundfont();
    w.runHandler("Form_Load", [&w] { w.Form_Load(); });
    for (int i = 0; i < 4; ++i)
        w.runHandler("Timer2_Timer", [&w] { w.Timer2_Timer(); });
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* file : {"data/001.jpg", "se/Chime.wav"}) {
            std::filesystem::last_write_time(root / file, std::filesystem::file_time_type::clock::now() -
                                                              std::chrono::seconds(100 + ++pass));
        }
        w.runHandler("StopMidi", [&w] { w.StopMidi(); });
        w.runHandler("NewGameImage_Click", [&w] { w.NewGameImage_Click(); });
        if (ahead)
            ahead->worker().waitUntilIdle();
        GameWindow::paint();
        state.ResumeTiming();
        w.runHandler("imgAhead_Click", [&w] { w.imgAhead_Click(); });
        GameWindow::paint();
    }
}
BENCHMARK(BM_ClickToTheDemosPictureMusicAndSoundPage)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
