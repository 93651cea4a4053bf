// Benchmarks of the file services under the game: decoding CP932 text, finding a file by
// its Windows-style name in a large folder (with the folder's listing kept, and read
// afresh), and the atomic rewrite of a record file.

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/cp932.h"
#include "platform/files/game_folder.h"
#include "platform/files/record_file.h"

namespace {

// About 1 MB of Japanese prose in CP932, in lines ended by CR LF as the scenario holds them:
// kana, kanji, full-width punctuation and a little ASCII.
const std::string& japaneseText()
{
    static const std::string text = [] {
        const std::string paragraph =
            platform::toCp932("春の雨が上がると、森の小道には薄い霧がかかった。\r\n"
                              "「図書室の鍵、だれが持っているの？」と少女はたずねた。\r\n"
                              "古い時計台の針は、三時十五分を指したまま止まっている。\r\n"
                              "Page 12: 窓の外で、ツバメが二羽、低く飛んでいった。\r\n");
        std::string all;
        while (all.size() < 1u << 20)
            all += paragraph;
        return all;
    }();
    return text;
}

void BM_DecodeCp932_1MB(benchmark::State& state)
{
    const std::string& text = japaneseText();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::decodeCp932(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    // In units of 10^6 bytes, as the target is written.
    state.counters["MB_per_s"] = benchmark::Counter(
        double(state.iterations()) * double(text.size()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeCp932_1MB)->Unit(benchmark::kMillisecond);

// A game folder whose "data/smallsize" holds 1000 thumbnails (001.jpg to 999.jpg and
// nothing.jpg; the names need not hold pictures), asked for in other case.
struct ThumbnailFolder {
    QTemporaryDir folder;

    ThumbnailFolder()
    {
        const std::string root = folder.path().toStdString();
        std::filesystem::create_directories(root + "/data/smallsize");
        for (int n = 1; n <= 999; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/data/smallsize/%03d.jpg", n);
            std::ofstream(root + name, std::ios::binary) << "x";
        }
        std::ofstream(root + "/data/smallsize/nothing.jpg", std::ios::binary) << "x";
    }
    std::string root() const { return folder.path().toStdString(); }
};

ThumbnailFolder& thumbnails()
{
    static ThumbnailFolder folder;
    return folder;
}

constexpr std::string_view thumbnailName = "\\DATA\\SmallSize\\007.jpg";

// The usual case: the folder's listing is kept from an earlier look-up.
void BM_ResolveCached(benchmark::State& state)
{
    const platform::GameFolder folder(thumbnails().root());
    folder.resolve(thumbnailName);
    for (auto _ : state)
        benchmark::DoNotOptimize(folder.resolve(thumbnailName));
}
BENCHMARK(BM_ResolveCached)->Unit(benchmark::kMicrosecond);

// The first look-up in a fresh game folder: the root, "data" and the 1000 names of
// "smallsize" are listed and their keys made.
void BM_ResolveUncached(benchmark::State& state)
{
    for (auto _ : state) {
        const platform::GameFolder folder(thumbnails().root());
        benchmark::DoNotOptimize(folder.resolve(thumbnailName));
    }
}
BENCHMARK(BM_ResolveUncached)->Unit(benchmark::kMicrosecond);

// The picture-seen record at its largest: the count and 999 flags, 1000 lines, built and
// replaced in one step.
void BM_RecordWriteCgmode1000(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::GameFolder folder(dir.path().toStdString());
    for (auto _ : state) {
        platform::RecordWriter file(folder, "\\cgmode.dat");
        file.writeNumber(999);
        for (int i = 1; i <= 999; ++i)
            file.writeBool(i % 3 == 0);
        file.commit();
    }
}
BENCHMARK(BM_RecordWriteCgmode1000)->Unit(benchmark::kMicrosecond);

// For comparison only: the same bytes written to a temporary file and renamed over the
// record, without the two flushes to the disk that the record writer makes. The difference
// to the benchmark above is the price of those flushes on this machine's disk.
void BM_RecordWriteCgmode1000_NoFlush(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::GameFolder folder(dir.path().toStdString());
    platform::RecordWriter bytes(folder, "\\cgmode.dat");
    bytes.writeNumber(999);
    for (int i = 1; i <= 999; ++i)
        bytes.writeBool(i % 3 == 0);
    const std::string target = dir.path().toStdString() + "/cgmode.dat";
    const std::string temporary = dir.path().toStdString() + "/.cgmode.dat.bench";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 &&
            ::write(fd, bytes.bytes().data(), bytes.bytes().size()) ==
                static_cast<ssize_t>(bytes.bytes().size());
        if (fd >= 0)
            ::close(fd);
        if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("cannot write the comparison file");
            return;
        }
    }
}
BENCHMARK(BM_RecordWriteCgmode1000_NoFlush)->Unit(benchmark::kMicrosecond);

} // namespace
