// Benchmarks of movie playback: decoding one picture of a 640 x 480 MPEG-1 movie (with its
// share of the sound) and converting it to RGB32, and painting one picture stretched over
// the 640 x 480 stage. The movie is made with ffmpeg at the first run; without ffmpeg the
// decoding benchmark is skipped.

#include "platform/media/movie_decoder.h"
#include "platform/media/movie_screen.h"

#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Three seconds of ffmpeg's test pattern at 30 pictures a second with a stereo tone, the
// way a game's movie is made; empty when it cannot be made.
std::filesystem::path makeMovie(const QTemporaryDir& folder)
{
    if (!folder.isValid() || std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        return {};
    const std::filesystem::path movie = folder.filePath("bench.mpg").toStdString();
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30"
        " -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -c:v mpeg1video -b:v 2M"
        " -c:a mp2 -ac 2 -b:a 192k -f mpeg '" + movie.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    return movie;
}

const std::filesystem::path& benchMovie()
{
    static const QTemporaryDir folder;
    static const std::filesystem::path movie = makeMovie(folder);
    return movie;
}

// One picture: packets are read and decoded (sound included) until a picture comes out.
// At the end of the file the decoder goes back to the start, outside the timing.
void BM_MovieDecodePicture(benchmark::State& state)
{
    if (benchMovie().empty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    platform::MovieDecoder decoder(benchMovie());
    platform::DecodedMedia decoded;
    for (auto _ : state) {
        decoded.clear();
        while (decoded.frames.empty()) {
            if (!decoder.decodeNext(decoded)) {
                state.PauseTiming();
                decoder.seek(0);
                state.ResumeTiming();
            }
        }
        benchmark::DoNotOptimize(decoded.frames.front().image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieDecodePicture)->Unit(benchmark::kMicrosecond);

// One picture of the given width painted over the whole stage, as the movie's screen does.
void BM_MoviePaintOnStage(benchmark::State& state)
{
    const int width = int(state.range(0));
    QImage picture(width, width * 3 / 4, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    }
    QImage stage(640, 480, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&stage);
        platform::MovieScreen::paintFrame(painter, stage.rect(), picture);
        painter.end();
        benchmark::DoNotOptimize(stage.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoviePaintOnStage)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

} // namespace
