// Benchmarks of the music path: how long the game's poll leaves the music silent when it
// restarts a piece that has ended, and what one output buffer costs while a piece plays.
// Both drive the mixer by hand, as fast as it renders, with the installed soundfont.

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "platform/files/game_folder.h"
#include "platform/mci/mci_service.h"
#include "platform/mci/sequencer.h"
#include "platform/sound/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int bufferFrames = 1024;
constexpr int rate = platform::Mixer::sampleRate;
constexpr float audible = 1e-4f; // -80 dB

std::string bigEndian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

std::string varLength(std::uint32_t value)
{
    std::string out(1, char(value & 0x7F));
    while (value >>= 7)
        out.insert(out.begin(), char(0x80 | (value & 0x7F)));
    return out;
}

// A format 0 file from events keyed by their tick, at 480 ticks a quarter note and the
// default 120 quarter notes a minute; the track ends at `endTick`.
std::string midiFile(const std::multimap<std::uint32_t, std::string>& events,
                     std::uint32_t endTick)
{
    std::string track;
    std::uint32_t last = 0;
    for (const auto& [tick, bytes] : events) {
        track += varLength(tick - last) + bytes;
        last = tick;
    }
    track += varLength(endTick - last) + std::string("\xFF\x2F\x00", 3);
    return "MThd" + bigEndian(6, 4) + bigEndian(0, 2) + bigEndian(1, 2) + bigEndian(480, 2)
        + "MTrk" + bigEndian(std::uint32_t(track.size()), 4) + track;
}

void addNote(std::multimap<std::uint32_t, std::string>& events, int channel, int key,
             std::uint32_t start, std::uint32_t length)
{
    events.emplace(start, std::string{char(0x90 | channel), char(key), char(100)});
    events.emplace(start + length, std::string{char(0x80 | channel), char(key), char(0)});
}

// Piano, strings, bass and drums, a chord every quarter note, for `quarters` quarter
// notes; the last notes sound right up to the end of the piece.
std::multimap<std::uint32_t, std::string> bandEvents(int quarters)
{
    std::multimap<std::uint32_t, std::string> events;
    events.emplace(0, std::string{char(0xC1), char(48)});
    events.emplace(0, std::string{char(0xC2), char(33)});
    for (int q = 0; q < quarters; ++q) {
        const std::uint32_t at = std::uint32_t(q) * 480;
        const int root = 48 + (q / 4 % 4) * 2;
        for (int step : {0, 4, 7})
            addNote(events, 0, root + 12 + step, at, 480);
        addNote(events, 1, root + 24, at, 480);
        addNote(events, 2, root - 12, at, 240);
        addNote(events, 9, q % 2 ? 38 : 36, at, 120);
        addNote(events, 9, 42, at + 240, 120);
    }
    return events;
}

std::string bandPiece(int quarters)
{
    return midiFile(bandEvents(quarters), std::uint32_t(quarters) * 480);
}

// A game folder holding one piece, a mixer and the MCI service, with the piece open.
struct MusicRig {
    QTemporaryDir dir;
    platform::GameFolder folder{dir.path().toStdString()};
    platform::Mixer mixer;
    platform::MciService mci{folder, mixer};
    std::vector<float> buffer = std::vector<float>(2 * bufferFrames);

    explicit MusicRig(const std::string& midi)
    {
        std::ofstream(dir.path().toStdString() + "/piece.mid", std::ios::binary) << midi;
        mci.send("open \"" + folder.root().native() + "\\piece.mid\" alias MIDI1");
    }

    bool hasSoundfont() const
    {
        return mci.sequencer() && !mci.sequencer()->soundfont().empty();
    }

    // Renders one buffer; returns the index in it of the first and of the last audible
    // frame, or -1 for both when it is silent.
    std::pair<int, int> render()
    {
        mixer.render(buffer.data(), bufferFrames);
        int first = -1;
        int last = -1;
        for (int i = 0; i < bufferFrames; ++i) {
            if (std::max(std::abs(buffer[2 * i]), std::abs(buffer[2 * i + 1])) > audible) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        return {first, last};
    }
};

// One pass of the loop as the game runs it: the piece plays, a poll once per buffer reads
// its mode, and "stopped" makes it send "play MIDI1 from 0". Measured: the silence from
// the last audible frame before the restart to the first audible frame after it (0 when
// the last notes' release still sounds as the first notes start), how long after the
// piece's own end the poll saw it stopped, and how soon after the restart it sounds.
void BM_MidiLoopGap(benchmark::State& state)
{
    MusicRig rig(bandPiece(4)); // two seconds
    const std::int64_t pieceFrames = std::int64_t(rate) * 2;
    if (!rig.hasSoundfont()) {
        state.SkipWithError("no MIDI soundfont installed");
        return;
    }
    double gapMs = 0;
    double pollDelayMs = 0;
    double soundAfterRestartMs = 0;
    for (auto _ : state) {
        rig.mci.send("play MIDI1 from 0");
        std::int64_t frame = 0;
        std::int64_t lastAudible = -1;
        while (rig.mci.send("status MIDI1 mode") == "playing") {
            const auto [first, last] = rig.render();
            lastAudible = last >= 0 ? frame + last : lastAudible;
            frame += bufferFrames;
        }
        const std::int64_t restartFrame = frame;
        rig.mci.send("play MIDI1 from 0");
        std::int64_t firstAudible = -1;
        while (firstAudible < 0 && frame < restartFrame + 10 * rate) {
            const auto [first, last] = rig.render();
            firstAudible = first >= 0 ? frame + first : -1;
            frame += bufferFrames;
        }
        gapMs += double(std::max<std::int64_t>(0, firstAudible - lastAudible - 1)) * 1000 / rate;
        pollDelayMs += double(restartFrame - pieceFrames) * 1000 / rate;
        soundAfterRestartMs += double(firstAudible - restartFrame) * 1000 / rate;
        rig.mci.send("stop MIDI1");
    }
    state.counters["gap_ms"] = benchmark::Counter(gapMs, benchmark::Counter::kAvgIterations);
    state.counters["poll_after_end_ms"] =
        benchmark::Counter(pollDelayMs, benchmark::Counter::kAvgIterations);
    state.counters["sound_after_restart_ms"] =
        benchmark::Counter(soundAfterRestartMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MidiLoopGap)->Unit(benchmark::kMillisecond)->Iterations(5);

// The cost of one 1024-frame buffer (23 ms of sound) while the band piece plays, and how
// many times faster than real time that is.
void BM_MixerBufferWithMidi(benchmark::State& state)
{
    MusicRig rig(bandPiece(64));
    if (!rig.hasSoundfont()) {
        state.SkipWithError("no MIDI soundfont installed");
        return;
    }

    rig.mci.send("play MIDI1 from 0");
    for (int i = 0; i < 20; ++i)
        rig.render(); // past the first notes' sample loading
    for (auto _ : state) {
        if (rig.mci.send("status MIDI1 mode") != "playing")
            rig.mci.send("play MIDI1 from 0");
        benchmark::DoNotOptimize(rig.render());
    }
    state.counters["x_realtime"] = benchmark::Counter(
        double(state.iterations()) * bufferFrames / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerBufferWithMidi)->Unit(benchmark::kMicrosecond);

// What a level costs the mixer: one buffer of a source whose own cost is a copy, added as it
// is made (100 %) or mixed on its own and then scaled (25 %).
class CopySource : public platform::AudioSource {
public:
    platform::SoundKind kind() const override { return platform::SoundKind::Voices; }
    void mix(float* stereo, int frames) override
    {
        for (int i = 0; i < 2 * frames; ++i)
            stereo[i] += samples[std::size_t(i)];
    }
    std::vector<float> samples = std::vector<float>(2 * bufferFrames, 0.25f);
};

void BM_MixerLevel(benchmark::State& state)
{
    platform::Mixer mixer;
    CopySource voice;
    mixer.addSource(&voice);
    mixer.setLevel(platform::SoundKind::Voices, float(state.range(0)) / 100.0f);
    std::vector<float> out(2 * bufferFrames);
    for (auto _ : state) {
        mixer.render(out.data(), bufferFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixerLevel)->Arg(100)->Arg(25)->ArgNames({"level"})->Unit(benchmark::kMicrosecond);

// The band piece under a tempo change every 10 ticks (seven tempos around 150 a minute, as
// an expressive piece's rubato would give).
std::string denseTempoPiece(int quarters)
{
    std::multimap<std::uint32_t, std::string> events = bandEvents(quarters);
    for (std::uint32_t tick = 0; tick < std::uint32_t(quarters) * 480; tick += 10)
        events.emplace(tick, "\xFF\x51\x03" + bigEndian(400000 + 997 * (tick / 10 % 7), 3));
    return midiFile(events, std::uint32_t(quarters) * 480);
}

// The CPU one second of music costs to synthesize and sequence: a whole pass of the
// piece rendered as fast as it goes, opened afresh each time so that it is synthesized
// and not played back from a recording. Arg 0: the demo's title piece; 1: the band piece
// under a tempo change every 10 ticks.
void BM_SynthesizePiece(benchmark::State& state)
{
    const std::string demoTitle = std::string(VNPLAYER_SOURCE_DIR) + "/demo/midi/トキワのテーマ.mid";
    std::string midi;
    if (state.range(0) == 0) {
        std::ifstream in(demoTitle, std::ios::binary);
        midi.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        midi = denseTempoPiece(64);
    }
    double musicSeconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MusicRig rig(midi);
        if (!rig.hasSoundfont()) {
            state.SkipWithError("no MIDI soundfont installed");
            return;
        }
        rig.mci.send("play MIDI1 from 0");
        state.ResumeTiming();
        const std::clock_t from = std::clock();
        int buffers = 0;
        while (rig.mci.send("status MIDI1 mode") == "playing") {
            rig.render();
            ++buffers;
        }
        cpuSeconds += double(std::clock() - from) / CLOCKS_PER_SEC;
        musicSeconds += double(buffers) * bufferFrames / rate;
    }
    state.counters["cpu_ms_per_music_s"] = musicSeconds > 0 ? 1000 * cpuSeconds / musicSeconds : 0;
}
BENCHMARK(BM_SynthesizePiece)->Arg(0)->Arg(1)->ArgNames({"dense"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

// A piece that changes instrument all the time: every eighth note each of fifteen
// channels takes the next General MIDI program and plays a note, so every preset of the
// soundfont is selected in turn, several times over.
std::string programChangePiece(int eighths)
{
    std::multimap<std::uint32_t, std::string> events;
    int program = 0;
    for (int e = 0; e < eighths; ++e) {
        const std::uint32_t at = std::uint32_t(e) * 240;
        for (int channel = 0; channel < 16; ++channel) {
            if (channel == 9)
                continue;
            events.emplace(at, std::string{char(0xC0 | channel), char(program)});
            addNote(events, channel, 48 + channel * 2, at, 200);
            program = (program + 1) % 128;
        }
    }
    return midiFile(events, std::uint32_t(eighths) * 240);
}

// Drops the soundfont's pages from the page cache, so that the next reads of its samples
// go to the disk, as on the first play after the machine started.
void dropFromPageCache(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The worst time one 1024-frame buffer (23.2 ms of sound) takes to render while a piece
// changes instrument all the time. With dynamic sample loading the synthesizer reads a
// preset's samples when a channel selects it, inside the render; "cold" drops the
// soundfont from the page cache before each pass. A worst buffer longer than 23.2 ms is an
// audible dropout.
void BM_ProgramChangeWorstBuffer(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    MusicRig rig(programChangePiece(64)); // eight seconds, over 900 program changes
    if (!rig.hasSoundfont()) {
        state.SkipWithError("no MIDI soundfont installed");
        return;
    }
    double worstMs = 0;
    double totalMs = 0;
    std::int64_t buffers = 0;
    for (auto _ : state) {
        if (cold)
            dropFromPageCache(rig.mci.sequencer()->soundfont());
        rig.mci.send("play MIDI1 from 0");
        while (rig.mci.send("status MIDI1 mode") == "playing") {
            const auto start = std::chrono::steady_clock::now();
            rig.mixer.render(rig.buffer.data(), bufferFrames);
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            worstMs = std::max(worstMs, ms);
            totalMs += ms;
            ++buffers;
        }
        rig.mci.send("stop MIDI1");
    }
    state.counters["worst_buffer_ms"] = worstMs;
    state.counters["mean_buffer_ms"] = totalMs / double(std::max<std::int64_t>(1, buffers));
    state.SetLabel(rig.mci.sequencer()->soundfont().filename().string());
}
BENCHMARK(BM_ProgramChangeWorstBuffer)->Arg(0)->Arg(1)->ArgNames({"cold"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// What opening that piece costs on the game thread, which now loads the samples of every
// preset the piece selects before it starts (128 presets here; "cold" from the disk).
void BM_OpenPieceLoadingItsPresets(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    MusicRig rig(programChangePiece(64));
    if (!rig.hasSoundfont()) {
        state.SkipWithError("no MIDI soundfont installed");
        return;
    }
    const std::string open = "open \"" + rig.folder.root().native() + "\\piece.mid\" alias M2";
    rig.mci.send("close MIDI1");
    for (auto _ : state) {
        state.PauseTiming();
        if (cold)
            dropFromPageCache(rig.mci.sequencer()->soundfont());
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig.mci.send(open));
        state.PauseTiming();
        rig.mci.send("close M2");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPieceLoadingItsPresets)->Arg(0)->Arg(1)->ArgNames({"cold"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
