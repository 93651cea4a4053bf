#include "platform/mci/sequencer.h"

#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/mci/midi_file.h"
#include "platform/mci/pass_recording.h"
#include "platform/text.h"

#include <fluidsynth.h>

#include <algorithm>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace platform {

// One opened MIDI file: its events, where it stands, and whether the synthesizer plays it.
//
// The piece keeps its own clock, in sample frames from its start: `pos` is the frame the
// synthesizer's output has reached, and the events are sent when it reaches theirs. It
// finishes when `pos` reaches the frame of its last tick. A start or a seek sets `pos` at
// once; until the next render has run the piece counts as playing whatever it says.
//
// The first pass that plays from the beginning on a silent synthesizer is recorded. Each
// later pass from the beginning is played back from the recording instead of being
// synthesized again (it would sound the same), so a looping piece costs its synthesis only
// once. A pass from any other position is synthesized as before.
class SequencerPiece : public MciDevice {
public:
    SequencerPiece(Sequencer& engine, MidiSong song, std::vector<std::pair<int, int>> pinnedPresets);
    ~SequencerPiece() override;

    void play(std::optional<std::int64_t> fromMs) override;
    void stop() override;
    void close() override;
    MciMode mode() const override;
    std::int64_t lengthMs() const override { return song.timing.lengthMs(); }

    // ---- audio thread, under the lock ----
    // Sends the events that fall on the frame the output has reached (`frame` counts the
    // frames synthesized so far), and says how many frames may be rendered before the
    // next event or the end is due.
    std::int64_t sendDue(std::uint64_t frame);
    // `frames` have been rendered.
    void advance(std::int64_t frames);
    // Adds what the piece plays back from its recording; true when it played something
    // back or is at the end of a pass played back.
    bool mixRecorded(float* stereo, int frames);
    // After each render. True when the piece has just reached its end.
    bool afterRender();
    bool sounding() const { return live; }
    PassRecording& passRecording() { return recording; }
    // The engine is going away first: never touch it again.
    void detach();
    // The soundfont has come in: a pass already playing gets its channels now.
    void soundfontArrived()
    {
        if (live)
            setChannels();
    }

private:
    enum class State { Ready, Playing, Paused, Finished };

    // What rings on after the last tick (releases, reverb) is synthesized for this long,
    // unless the piece starts again first.
    static constexpr std::int64_t ringFrames = 2 * Mixer::sampleRate;

    void playBack();
    void playLive(std::optional<std::int64_t> fromMs, bool fromStart);
    void startAt(std::int64_t tick);
    void resume();
    void setChannels();
    bool reachedEnd() const;

    Sequencer* engine;
    const MidiSong song;
    std::vector<std::pair<int, int>> pinned;
    State state = State::Ready;
    bool startPending = false;
    // The synthesizer plays the piece: its events are sent as `pos` reaches them.
    bool live = false;
    std::int64_t pos = 0;
    std::size_t next = 0; // the first event not sent yet
    PassRecording recording;
    // The current pass is played back from the recording, and has reached this frame.
    bool playingBack = false;
    std::size_t bodyFrame = 0;
    // The tail of the last pass played back rings on under whatever comes next.
    bool tailRinging = false;
    std::size_t tailFrame = 0;
};

namespace {

std::string readWholeFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw FileNotFoundError(
            text(QT_TRANSLATE_NOOP("vnplayer", "File not found: %1"), {displayPath(file)}));
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof())
        throw FileAccessError(
            text(QT_TRANSLATE_NOOP("vnplayer", "Cannot read the file %1"), {displayPath(file)}));
    return bytes;
}

void silenceFluidLogging()
{
    for (int level = 0; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
}

// What a start at a position must have sent first: every event before it that sets a
// channel's state (controllers, programs, bends, pressure, system exclusive), but no note.
bool setsChannelState(const MidiEvent& event)
{
    const int kind = event.status & 0xF0;
    return kind == 0xB0 || kind == 0xC0 || kind == 0xD0 || kind == 0xE0 || event.status == 0xF0;
}

} // namespace

SequencerPiece::SequencerPiece(Sequencer& engine, MidiSong song,
                               std::vector<std::pair<int, int>> pinnedPresets)
    : engine(&engine), song(std::move(song)), pinned(std::move(pinnedPresets))
{
    std::lock_guard guard(engine.mixer);
    engine.pieces.push_back(this);
}

SequencerPiece::~SequencerPiece()
{
    close();
}

void SequencerPiece::play(std::optional<std::int64_t> fromMs)
{
    if (fromMs && (*fromMs < 0 || *fromMs > lengthMs()))
        throw ValueError(text(QT_TRANSLATE_NOOP("vnplayer", "The position %1 is outside the piece (0 to %2)"),
                              {std::to_string(*fromMs), std::to_string(lengthMs())}));
    if (!engine)
        return;
    std::lock_guard guard(engine->mixer);
    if (!fromMs && state == State::Finished)
        return; // it stands at its end: nothing left to play
    const bool fromStart = fromMs ? *fromMs == 0 : state == State::Ready;
    if (fromStart && recording.hasBody())
        playBack();
    else if (!fromMs && playingBack)
        state = State::Playing; // goes on from where the stop left the playback
    else
        playLive(fromMs, fromStart);
}

void SequencerPiece::playBack()
{
    // A live pass cut in its middle is silenced, as a stop would; one past its last tick
    // is left to ring out under the new pass, as it would under a synthesized restart.
    if (!playingBack && live && !reachedEnd()) {
        live = false;
        engine->silence();
    }
    playingBack = true;
    bodyFrame = 0;
    startPending = false;
    state = State::Playing;
}

void SequencerPiece::playLive(std::optional<std::int64_t> fromMs, bool fromStart)
{
    playingBack = false;
    // The synthesizer now plays something other than the pass being recorded.
    recording.stop();
    if (fromMs)
        startAt(song.timing.tickAtMs(*fromMs));
    else if (state == State::Ready)
        startAt(0);
    else if (!live)
        resume();
    if (state != State::Playing || fromMs)
        startPending = true;
    state = State::Playing;
    if (fromStart && engine->quietBesides(this))
        recording.start(std::size_t(song.endFrame));
    else if (!recording.hasBody())
        recording.clear();
}

// A pass begins at `tick` as it would have sounded there: a pass cut in its middle is
// silenced and the channels are set as the piece has them at the tick. A tail past the
// end rings on.
void SequencerPiece::startAt(std::int64_t tick)
{
    if (live && !reachedEnd())
        engine->silence();
    const auto first = std::lower_bound(song.events.begin(), song.events.end(), tick,
                                        [](const MidiEvent& e, std::int64_t t) { return e.tick < t; });
    next = std::size_t(first - song.events.begin());
    setChannels();
    pos = song.timing.frameAtTick(tick, Mixer::sampleRate);
    live = true;
}

// Going on after a stop: another piece may have played meanwhile, so the channels are set
// again as this piece left them.
void SequencerPiece::resume()
{
    setChannels();
    live = true;
}

// Every channel from the synthesizer's start state, then what the events sent so far (up
// to `next`) set on the channels, but no note. So a pass sounds the same whatever played
// before it: the last piece's instruments, or its fade to silence, do not carry over, and
// a pass recorded once sounds as any later one synthesized afresh would.
void SequencerPiece::setChannels()
{
    if (!engine->ready)
        return; // done once the soundfont is in
    engine->resetChannels(this);
    for (std::size_t i = 0; i < next; ++i)
        if (setsChannelState(song.events[i]))
            engine->send(song, song.events[i], engine->synthesized);
}

void SequencerPiece::stop()
{
    if (!engine)
        return;
    std::lock_guard guard(engine->mixer);
    if (state == State::Playing)
        state = reachedEnd() && !startPending ? State::Finished : State::Paused;
    startPending = false;
    tailRinging = false;
    recording.stop();
    if (live) {
        live = false;
        engine->silence();
    }
}

void SequencerPiece::close()
{
    if (!engine)
        return;
    std::lock_guard guard(engine->mixer);
    detach();
}

void SequencerPiece::detach()
{
    if (live)
        engine->silence();
    live = false;
    engine->unpin(pinned);
    std::erase(engine->pieces, this);
    engine = nullptr;
}

MciMode SequencerPiece::mode() const
{
    if (!engine)
        return MciMode::NotReady;
    std::lock_guard guard(engine->mixer);
    if (state != State::Playing)
        return MciMode::Stopped;
    return startPending || !reachedEnd() ? MciMode::Playing : MciMode::Stopped;
}

bool SequencerPiece::reachedEnd() const
{
    return playingBack ? bodyFrame >= recording.bodyFrames() : pos >= song.endFrame;
}

std::int64_t SequencerPiece::sendDue(std::uint64_t frame)
{
    constexpr std::int64_t unlimited = INT64_MAX;
    if (!live)
        return unlimited;
    while (next < song.events.size() && song.events[next].frame <= pos)
        engine->send(song, song.events[next++], frame);
    std::int64_t due = next < song.events.size() ? song.events[next].frame - pos : unlimited;
    if (pos < song.endFrame)
        due = std::min(due, song.endFrame - pos);
    return due;
}

void SequencerPiece::advance(std::int64_t frames)
{
    if (!live)
        return;
    pos += frames;
    // The body of the pass being recorded ends on its last tick's frame.
    if (pos == song.endFrame)
        recording.endBody();
}

bool SequencerPiece::mixRecorded(float* stereo, int frames)
{
    const bool passPlayingBack = playingBack && state == State::Playing;
    std::size_t bodyDone = 0;
    if (passPlayingBack) {
        bodyDone = recording.mixBody(stereo, bodyFrame, std::size_t(frames));
        bodyFrame += bodyDone;
        // The pass ended inside this buffer: its tail starts right behind it.
        if (bodyDone > 0 && bodyFrame >= recording.bodyFrames() && recording.hasTail()) {
            tailRinging = true;
            tailFrame = 0;
        }
    }
    if (tailRinging) {
        const std::size_t from = bodyFrame >= recording.bodyFrames() ? bodyDone : 0;
        tailFrame += recording.mixTail(stereo + 2 * from, tailFrame, std::size_t(frames) - from);
        tailRinging = tailFrame < recording.tailFrames();
        return true;
    }
    return passPlayingBack;
}

bool SequencerPiece::afterRender()
{
    startPending = false;
    if (live && pos >= song.endFrame + ringFrames)
        live = false; // the tail has rung out
    if (state != State::Playing || !reachedEnd())
        return false;
    state = State::Finished;
    recording.endBody();
    // A piece with nothing in it ends as soon as it starts. Its end is not announced: the
    // music poll would start it again after every buffer, for as long as it is the music.
    return lengthMs() > 0;
}

Sequencer::Sequencer(Mixer& mixer, const SequencerSettings& config) : mixer(mixer)
{
    silenceFluidLogging();
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", Mixer::sampleRate);
    fluid_settings_setnum(settings, "synth.gain", config.gain);
    // Locking the soundfont in memory needs privileges and holds every sample resident.
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        throw GameError(text(QT_TRANSLATE_NOOP("vnplayer", "The MIDI synthesizer could not be started")));
    }
    keepStartLevels();
    if (config.loadInBackground) {
        ready = false;
        synthStarted = false;
        mixer.addSource(this);
        loader = std::thread([this, config] { loadInBackground(config); });
        return;
    }
    loadSoundfont(config);
    mixer.addSource(this);
}

Sequencer::~Sequencer()
{
    waitForSoundfont();
    if (warmSynth)
        delete_fluid_synth(warmSynth);
    if (warmSettings)
        delete_fluid_settings(warmSettings);
    mixer.removeSource(this);
    // Pieces still open outlive the engine as dead devices that touch nothing.
    {
        std::lock_guard guard(mixer);
        for (SequencerPiece* piece : std::vector(pieces))
            piece->detach();
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}

void Sequencer::loadSoundfont(const SequencerSettings& config)
{
    std::string tried;
    for (const std::filesystem::path& candidate : config.soundfonts) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error))
            continue;
        soundfontId = fluid_synth_sfload(synth, candidate.c_str(), 1);
        if (soundfontId != FLUID_FAILED) {
            loadedSoundfont = candidate;
            // Every start selects program 0 and the standard kit on the channels: they stay
            // loaded, so that no start reads samples from the disk under the mixer's lock.
            pinPresets({MidiPreset{0, 0, false}, MidiPreset{0, 0, true}});
            return;
        }
        tried += (tried.empty() ? "" : ", ") + candidate.string();
    }
    // Said once per run, however often a synthesizer is started.
    static std::once_flag warned;
    std::call_once(warned, [&] {
        const std::string warning =
            tried.empty()
                ? text(QT_TRANSLATE_NOOP("vnplayer", "no MIDI soundfont was named; the music is silent"))
                : text(QT_TRANSLATE_NOOP("vnplayer", "no MIDI soundfont found (looked for %1); the music is silent"),
                       {tried});
        std::fprintf(stderr, "vnplayer: %s\n", warning.c_str());
    });
}

// On the loader's thread: the soundfont, then the samples of every piece opened meanwhile.
// Those stay loaded for the run (no piece holds a count of them), so that no close can
// race the loader for them.
void Sequencer::loadInBackground(const SequencerSettings& config)
{
    // Behind the window's own start, which it runs beside (Linux gives each thread its own
    // nice value): the title music needs it only seconds later.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    if (config.beforeLoad)
        config.beforeLoad();
    loadSoundfont(config);
    for (;;) {
        std::vector<MidiPreset> presets;
        {
            std::lock_guard guard(deferredMutex);
            if (deferredPresets.empty()) {
                ready = true;
                break;
            }
            presets.swap(deferredPresets);
        }
        pinPresets(presets);
    }
    // The load's working memory was taken from this thread's own heap: what is free there
    // goes back to the system rather than stay with a thread that is about to end.
    malloc_trim(0);
}

bool Sequencer::deferPins(const std::vector<MidiPreset>& presets)
{
    if (ready)
        return false;
    std::lock_guard guard(deferredMutex);
    if (ready)
        return false;
    deferredPresets.insert(deferredPresets.end(), presets.begin(), presets.end());
    return true;
}

void Sequencer::waitForSoundfont()
{
    if (loader.joinable())
        loader.join();
}

std::unique_ptr<MciDevice> Sequencer::open(const std::filesystem::path& file)
{
    const std::string bytes = readWholeFile(file);
    std::optional<MidiSong> song = readMidiSong(bytes, Mixer::sampleRate);
    if (!song)
        throw GameError(text(QT_TRANSLATE_NOOP("vnplayer", "Not a MIDI file, or a damaged one: %1"),
                             {displayPath(file)}));
    const std::vector<MidiPreset> presets = readMidiPresets(bytes);
    std::vector<std::pair<int, int>> pinned;
    if (!deferPins(presets))
        pinned = pinPresets(presets);
    return std::make_unique<SequencerPiece>(*this, std::move(*song), std::move(pinned));
}

// The synthesizer finds a preset it lacks the way it would at the program change: a
// melodic one in bank 0 (the same program, then program 0), a drum kit as kit 0. A preset
// stays pinned while any piece (or the start state) needs it: the synthesizer's own pin is
// one flag, so the pieces' pins are counted here.
std::array<std::pair<int, int>, 3> Sequencer::presetTries(const MidiPreset& preset)
{
    constexpr int drumBank = 128;
    return {{
        {preset.drums ? drumBank : preset.bank, preset.program},
        preset.drums ? std::pair(drumBank, 0) : std::pair(0, preset.program),
        preset.drums ? std::pair(drumBank, 0) : std::pair(0, 0),
    }};
}

std::vector<std::pair<int, int>> Sequencer::pinPresets(const std::vector<MidiPreset>& presets)
{
    std::vector<std::pair<int, int>> pinned;
    if (soundfontId == FLUID_FAILED || soundfontId < 0)
        return pinned;
    for (const MidiPreset& preset : presets) {
        for (const auto& [bank, program] : presetTries(preset)) {
            const bool held = pinCounts.count({bank, program}) > 0;
            if (!held && fluid_synth_pin_preset(synth, soundfontId, bank, program) != FLUID_OK)
                continue;
            if (std::find(pinned.begin(), pinned.end(), std::pair(bank, program)) == pinned.end()) {
                pinned.emplace_back(bank, program);
                ++pinCounts[{bank, program}];
            }
            break;
        }
    }
    return pinned;
}

// The warm synthesizer loads the soundfont without selecting presets (no samples of its
// own), and renders nothing: no reverb, no chorus, a few voices.
void Sequencer::prepareInstruments(const std::filesystem::path& file)
{
    if (!ready || soundfontId < 0)
        return;
    const std::string bytes = readWholeFile(file);
    if (!readMidiSong(bytes, Mixer::sampleRate))
        return;
    std::vector<MidiPreset> presets = readMidiPresets(bytes);
    if (presets.size() > preparedPresetLimit)
        presets.clear();
    const std::lock_guard guard(preparing);
    if (!warmSynth) {
        if (warmSettings)
            delete_fluid_settings(warmSettings);
        warmSettings = new_fluid_settings();
        fluid_settings_setint(warmSettings, "synth.lock-memory", 0);
        fluid_settings_setint(warmSettings, "synth.dynamic-sample-loading", 1);
        fluid_settings_setint(warmSettings, "synth.reverb.active", 0);
        fluid_settings_setint(warmSettings, "synth.chorus.active", 0);
        fluid_settings_setint(warmSettings, "synth.polyphony", 16);
        warmSynth = new_fluid_synth(warmSettings);
        if (!warmSynth)
            return;
        warmSoundfont = fluid_synth_sfload(warmSynth, loadedSoundfont.c_str(), 0);
    }
    if (warmSoundfont < 0)
        return;
    std::vector<std::pair<int, int>> wanted;
    for (const MidiPreset& preset : presets) {
        for (const auto& [bank, program] : presetTries(preset)) {
            const std::pair<int, int> one(bank, program);
            const bool held = std::find(warmPinned.begin(), warmPinned.end(), one) != warmPinned.end();
            if (!held && fluid_synth_pin_preset(warmSynth, warmSoundfont, bank, program) != FLUID_OK)
                continue;
            if (std::find(wanted.begin(), wanted.end(), one) == wanted.end())
                wanted.push_back(one);
            break;
        }
    }
    for (const auto& [bank, program] : warmPinned) {
        if (std::find(wanted.begin(), wanted.end(), std::pair(bank, program)) == wanted.end())
            fluid_synth_unpin_preset(warmSynth, warmSoundfont, bank, program);
    }
    warmPinned = std::move(wanted);
}

// The warm synthesizer goes too, with the soundfont's structure it held.
void Sequencer::forgetPreparedInstruments()
{
    const std::lock_guard guard(preparing);
    if (warmSynth)
        delete_fluid_synth(warmSynth);
    if (warmSettings)
        delete_fluid_settings(warmSettings);
    warmSynth = nullptr;
    warmSettings = nullptr;
    warmSoundfont = -1;
    warmPinned.clear();
}

std::vector<std::pair<int, int>> Sequencer::preparedPresets() const
{
    const std::lock_guard guard(preparing);
    return warmPinned;
}

void Sequencer::unpin(const std::vector<std::pair<int, int>>& pinned)
{
    for (const auto& preset : pinned) {
        const auto count = pinCounts.find(preset);
        if (count == pinCounts.end() || --count->second > 0)
            continue;
        pinCounts.erase(count);
        fluid_synth_unpin_preset(synth, soundfontId, preset.first, preset.second);
    }
}

void Sequencer::setOnPieceEnded(std::function<void()> callback)
{
    std::lock_guard guard(mixer);
    onPieceEnded = std::move(callback);
}

void Sequencer::setEventProbe(EventProbe probe)
{
    std::lock_guard guard(mixer);
    eventProbe = std::move(probe);
}

void Sequencer::send(const MidiSong& song, const MidiEvent& event, std::uint64_t frame)
{
    if (eventProbe)
        eventProbe(frame, event);
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, event.data1);
        break;
    case 0x90:
        if (event.data2 == 0)
            fluid_synth_noteoff(synth, channel, event.data1);
        else
            fluid_synth_noteon(synth, channel, event.data1, event.data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, event.data1, event.data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, event.data1, event.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, event.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, event.data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, event.data1 | event.data2 << 7);
        break;
    case 0xF0: // system exclusive: the GM, GS and XG resets, tunings
        fluid_synth_sysex(synth, song.sysexBytes.data() + event.sysexAt, int(event.sysexLength),
                          nullptr, nullptr, nullptr, 0);
        break;
    default:
        break;
    }
}

// Keeps the levels the synthesizer gives a channel when it starts, the General MIDI
// power-on values (volume 100, pan and balance centred, the effect sends), which "reset
// all controllers" leaves as they are.
void Sequencer::keepStartLevels()
{
    for (int channel = 0; channel < channelCount; ++channel) {
        for (std::size_t i = 0; i < levelControllers.size(); ++i) {
            int value = 0;
            fluid_synth_get_cc(synth, channel, levelControllers[i], &value);
            startLevels[std::size_t(channel)][i] = std::uint8_t(value);
        }
        int range = 2;
        fluid_synth_get_pitch_wheel_sens(synth, channel, &range);
        startBendRange[std::size_t(channel)] = range;
    }
}

// Every channel back to its power-on state: the drum kit on channel 10 and melodic
// instruments on the others, "reset all controllers" (pedals off, expression full, pitch
// bend centred, no parameter number selected), its notes released, a bend range of two
// semitones, program 0 of bank 0 (bank 128 on the drum channel), and the start levels.
//
// When nothing else sounds, the whole synthesizer is reset instead, which does all that and
// empties its reverb and chorus too: a pass then sounds as on a synthesizer that has just
// played nothing. Else voices that ring on keep ringing, and each channel is reset on its
// own.
void Sequencer::resetChannels(const SequencerPiece* starting)
{
    constexpr int drumChannel = 9;
    for (int channel = 0; channel < channelCount; ++channel) {
        const int type = channel == drumChannel ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC;
        fluid_synth_set_channel_type(synth, channel, type);
    }
    if (quietBesides(starting)) {
        if (voicesCut)
            retireCutVoices();
        fluid_synth_system_reset(synth);
        return;
    }
    for (int channel = 0; channel < channelCount; ++channel)
        resetChannel(channel);
}

void Sequencer::resetChannel(int channel)
{
    constexpr int resetAllControllers = 121;
    constexpr int bankSelect = 0;
    constexpr int bankSelectFine = 32;
    fluid_synth_cc(synth, channel, resetAllControllers, 0);
    // After the reset, so that notes the sustain pedal held are released too.
    fluid_synth_all_notes_off(synth, channel);
    const auto& levels = startLevels[std::size_t(channel)];
    for (std::size_t i = 0; i < levelControllers.size(); ++i)
        fluid_synth_cc(synth, channel, levelControllers[i], levels[i]);
    fluid_synth_pitch_wheel_sens(synth, channel, startBendRange[std::size_t(channel)]);
    fluid_synth_cc(synth, channel, bankSelect, 0);
    fluid_synth_cc(synth, channel, bankSelectFine, 0);
    fluid_synth_program_change(synth, channel, 0);
}

bool Sequencer::anySounding() const
{
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const SequencerPiece* piece) { return piece->sounding(); });
}

// Nothing but `piece` is playing and no voice rings (every voice left was cut): what the
// synthesizer makes from now on is that piece alone.
bool Sequencer::quietBesides(const SequencerPiece* piece) const
{
    const bool othersSounding = std::any_of(
        pieces.begin(), pieces.end(),
        [piece](const SequencerPiece* other) { return other != piece && other->sounding(); });
    return !othersSounding &&
           (!ready || voicesCut || fluid_synth_get_active_voice_count(synth) == 0);
}

// The piece whose recording takes this render: it must be the only one the synthesizer
// plays. Every other recording stops here, since the output would hold more than its piece.
SequencerPiece* Sequencer::soleCapture()
{
    const auto soundingCount = std::count_if(
        pieces.begin(), pieces.end(), [](const SequencerPiece* piece) { return piece->sounding(); });
    SequencerPiece* found = nullptr;
    for (SequencerPiece* piece : pieces) {
        if (!piece->passRecording().capturing())
            continue;
        if (soundingCount == 1 && piece->sounding())
            found = piece;
        else
            piece->passRecording().stop();
    }
    return found;
}

// Cuts every voice at once, so that no note hangs after a stop or a close.
void Sequencer::silence()
{
    if (!ready)
        return; // nothing has sounded yet
    fluid_synth_all_sounds_off(synth, -1);
    voicesCut = true;
}

// The synthesizer's next `frames` frames, into `left` and `right`.
void Sequencer::renderSynth(int frames)
{
    fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1);
    framesAsked += std::uint64_t(frames);
    voicesCut = false;
}

// Voices cut leave the synthesizer only when it next renders, and their last sound goes
// into its reverb then; it also renders in blocks of 64 frames and keeps what it made
// ahead. So, before a reset, it renders to the end of its block and one block more, and
// that output, which holds only what was cut, is dropped.
void Sequencer::retireCutVoices()
{
    constexpr std::uint64_t block = 64;
    renderSynth(int((block - framesAsked % block) % block + block));
}

// Renders in steps that end where an event or a piece's end is due, so that each event
// reaches the synthesizer at its own frame.
void Sequencer::synthesize(float* stereo, int frames)
{
    SequencerPiece* capture = soleCapture();
    for (int done = 0; done < frames;) {
        std::int64_t count = std::min<std::int64_t>(frames - done, std::int64_t(left.size()));
        for (SequencerPiece* piece : pieces)
            count = std::min(count, piece->sendDue(synthesized + std::uint64_t(done)));
        renderSynth(int(count));
        float* out = stereo + 2 * done;
        for (int i = 0; i < count; ++i) {
            out[2 * i] += left[std::size_t(i)];
            out[2 * i + 1] += right[std::size_t(i)];
        }
        if (capture)
            capture->passRecording().capture(left.data(), right.data(), std::size_t(count));
        for (SequencerPiece* piece : pieces)
            piece->advance(count);
        done += int(count);
    }
    synthesized += std::uint64_t(frames);
}

void Sequencer::mix(float* stereo, int frames)
{
    if (!ready.load(std::memory_order_acquire))
        return; // the soundfont is still loading: every piece stands where it is
    if (!synthStarted) {
        synthStarted = true;
        for (SequencerPiece* piece : pieces)
            piece->soundfontArrived();
    }
    // While no player plays the synthesizer is not run at all: the output is exact silence
    // (besides what is played back) and a stopped player's clock does not move.
    const bool synthesizing = anySounding();
    if (synthesizing) {
        synthesize(stereo, frames);
    } else {
        for (SequencerPiece* piece : pieces)
            piece->passRecording().stop(); // the synthesizer fell silent: a tail is whole
    }
    bool playedBack = false;
    for (SequencerPiece* piece : pieces)
        playedBack = piece->mixRecorded(stereo, frames) || playedBack;
    if (!synthesizing && !playedBack)
        return;
    bool ended = false;
    for (SequencerPiece* piece : pieces)
        ended = piece->afterRender() || ended;
    // The synthesizer is not run again until a piece plays: a voice still sounding after the
    // last tail has rung out (a note the pedal holds, or one never released) would stand
    // frozen and sound on under the next piece.
    if (synthesizing && !anySounding())
        silence();
    if (ended && onPieceEnded)
        onPieceEnded();
}

} // namespace platform
