// Benchmarks of the scenario engine on a generated 10 MB scenario: a jump to the last label
// through the label index, against reading the file from the top as a plain scan would.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>

#include "script/scenario_file.h"

namespace {

// About 10 MB of pages, commands that read on, and one label every 1000 pages; the last
// label lies near the end.
struct GeneratedScenario {
    QTemporaryDir folder;
    std::string lastLabel;

    GeneratedScenario()
    {
        std::ofstream out(folder.path().toStdString() + "/datafile", std::ios::binary);
        const std::string text = "\x82\xB1\x82\xEA\x82\xCD\x83\x65\x83\x58\x83\x67\x82\xC5"
                                 "\x82\xB7\x81\x42 The quick brown fox jumps over the dog.\r\n";
        std::size_t written = 0;
        for (int page = 0; written < 10u << 20; ++page) {
            if (page % 1000 == 0) {
                lastLabel = "*label" + std::to_string(page);
                out << "." << lastLabel << "\r\n";
            }
            const std::string block = text + text + ".q read on\r\n.p " +
                                      std::to_string(page % 30000) + "\r\n" + text + ".\r\n";
            out << block;
            written += block.size();
        }
    }
};

GeneratedScenario& scenario()
{
    static GeneratedScenario generated;
    return generated;
}

// The old way: rewind and read every line until the label's line.
bool scanForLabel(ScenarioFile& file, const std::string& label)
{
    file.rewind();
    while (!file.atEnd()) {
        const std::string line = file.readLine();
        if (!line.empty() && line[0] == '.' && line.compare(1, std::string::npos, label) == 0)
            return true;
    }
    return false;
}

void BM_JumpToLastLabel_Indexed(benchmark::State& state)
{
    const platform::GameFolder folder(scenario().folder.path().toStdString());
    ScenarioFile file;
    file.open(folder, "datafile");
    for (auto _ : state) {
        file.rewind();
        benchmark::DoNotOptimize(file.seekAfterCommand(scenario().lastLabel));
    }
}
BENCHMARK(BM_JumpToLastLabel_Indexed)->Unit(benchmark::kMicrosecond);

void BM_JumpToLastLabel_Scan(benchmark::State& state)
{
    const platform::GameFolder folder(scenario().folder.path().toStdString());
    ScenarioFile file;
    file.open(folder, "datafile");
    for (auto _ : state)
        benchmark::DoNotOptimize(scanForLabel(file, scenario().lastLabel));
}
BENCHMARK(BM_JumpToLastLabel_Scan)->Unit(benchmark::kMillisecond);

void BM_OpenAndIndex10MB(benchmark::State& state)
{
    const platform::GameFolder folder(scenario().folder.path().toStdString());
    for (auto _ : state) {
        ScenarioFile file;
        file.open(folder, "datafile");
        benchmark::DoNotOptimize(file.isOpen());
    }
}
BENCHMARK(BM_OpenAndIndex10MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen, on a 1920 x 1080 screen; the player's settings in a folder of their own.
    QTemporaryDir home;
    QFile screens(home.path() + "/screens.json");
    screens.open(QIODevice::WriteOnly);
    screens.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920,
                     "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
