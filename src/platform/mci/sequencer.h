#pragma once

#include "platform/mci/mci_device.h"
#include "platform/mci/midi_file.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/mixer.h"

#include <fluidsynth/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class SequencerPiece;

// The MIDI engine behind the "sequencer" devices: one FluidSynth synthesizer shared by
// every open piece, rendered as a source of the mixer. The sequencing is our own: each
// opened file is read whole into its events, each with the sample frame its tempo map
// gives, and the render sends every event to the synthesizer at that frame, rendering
// between them. So a piece keeps time exactly however often its tempo changes, and its end
// is known to the frame. Every pass starts from the channels' General MIDI power-on state
// and what the piece's own events before its start set, never from what an earlier piece
// or pass left. A piece that loops from its beginning is synthesized once and then played
// back from a recording of its first pass (see PassRecording). Without a soundfont the
// synthesizer still runs, so pieces start, end and report their mode exactly as with one;
// they are only silent.
//
// Every event sent and every render is made under the mixer's lock. The one exception is
// loading a piece's samples when it is opened (see pinPresets), which relies on the
// synthesizer's own lock, so that the audio thread does not wait for the disk.
//
// Loaded in the background, the soundfont is read on a thread of its own while the
// synthesizer stands unused: until it is ready nothing is sent to the synthesizer and the
// render makes nothing, so a piece played meanwhile stands at its start, and sounds from
// its first note once the soundfont is there. The samples of the pieces opened meanwhile
// are loaded on that thread too, and stay. Reading the
// file happens at the open, before the lock is taken; the render neither allocates nor
// reads a file.
class Sequencer : public AudioSource {
public:
    explicit Sequencer(Mixer& mixer, const SequencerSettings& settings = {});
    ~Sequencer() override;
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    // A device for a MIDI file (a Standard MIDI File, or one wrapped in RIFF "RMID").
    // Throws FileNotFoundError, FileAccessError, or GameError when the file is not MIDI.
    std::unique_ptr<MciDevice> open(const std::filesystem::path& file);

    // The soundfont in use; empty when none was found and music is silent.
    // Empty too while it is still being loaded.
    const std::filesystem::path& soundfont() const { return ready ? loadedSoundfont : noSoundfont; }
    // Whether the soundfont has been loaded (or found missing); waits for it when asked to.
    bool soundfontReady() const { return ready; }
    void waitForSoundfont();

    // Loads ahead the samples of the instruments a MIDI file selects, on a synthesizer of
    // its own that plays nothing, so that opening the file later finds them in FluidSynth's
    // sample cache (shared by every synthesizer on the same soundfont) instead of reading
    // them from the disk. What the call before prepared is let go; a piece with more than
    // preparedPresetLimit instruments, or a file that is missing or no MIDI file, prepares
    // nothing, and nothing is said of it. For one worker thread, never under the mixer's
    // lock; nothing before the soundfont is in.
    void prepareInstruments(const std::filesystem::path& file);
    static constexpr std::size_t preparedPresetLimit = 16;
    // Lets go of what was prepared (the story it was prepared for has ended).
    void forgetPreparedInstruments();
    // The (bank, program) presets prepared last.
    std::vector<std::pair<int, int>> preparedPresets() const;

    // Called on the AUDIO thread, with the mixer's lock held, each time a playing piece
    // reaches its last tick. It must only hand the news on (for example through a queued
    // Qt call to the GUI thread) and return; calling back into the sequencer or the mixer
    // from it would deadlock. The mode a piece reports stays the authority.
    void setOnPieceEnded(std::function<void()> callback);

    void mix(float* stereo, int frames) override;
    SoundKind kind() const override { return SoundKind::Music; }

    // How many frames FluidSynth has rendered since the start: passes played back from a
    // recording add nothing. Read it under the mixer's lock while an audio thread runs.
    std::uint64_t synthesizedFrames() const { return synthesized; }

    // For tests: told of every event as it is sent to the synthesizer, with the number of
    // frames synthesized before it. Called under the mixer's lock, mostly on the audio
    // thread; it must not call back into the sequencer.
    using EventProbe = std::function<void(std::uint64_t frame, const MidiEvent& event)>;
    void setEventProbe(EventProbe probe);

private:
    friend class SequencerPiece;

    void loadSoundfont(const SequencerSettings& settings);
    void loadInBackground(const SequencerSettings& settings);
    // The presets the synthesizer would take for a piece's, tried in order.
    static std::array<std::pair<int, int>, 3> presetTries(const MidiPreset& preset);
    // Whether the presets must wait for the soundfont: they are then pinned once it is in.
    bool deferPins(const std::vector<MidiPreset>& presets);
    // Loads the samples of every preset in `presets` and keeps them loaded until unpin():
    // with dynamic sample loading the synthesizer would otherwise read them from the disk
    // inside the render, the moment a channel selects the preset, and a buffer would come
    // late. Call without the mixer's lock. Returns the presets it pinned, as (bank, program).
    std::vector<std::pair<int, int>> pinPresets(const std::vector<MidiPreset>& presets);
    void unpin(const std::vector<std::pair<int, int>>& pinned);
    void send(const MidiSong& song, const MidiEvent& event, std::uint64_t frame);
    void keepStartLevels();
    void resetChannels(const SequencerPiece* starting);
    void resetChannel(int channel);
    bool anySounding() const;
    bool quietBesides(const SequencerPiece* piece) const;
    SequencerPiece* soleCapture();
    void synthesize(float* stereo, int frames);
    void renderSynth(int frames);
    void silence();
    void retireCutVoices();

    static constexpr int channelCount = 16;
    // Controllers that hold a channel's levels and that "reset all controllers" leaves
    // alone: volume, balance, pan (each with its fine part), the sound controllers and the
    // effect sends.
    static constexpr std::array<int, 21> levelControllers = {
        7, 39, 8, 40, 10, 42, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 91, 92, 93, 94, 95};

    Mixer& mixer;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::filesystem::path loadedSoundfont;
    inline static const std::filesystem::path noSoundfont;
    int soundfontId = -1;
    // False while the soundfont loads in the background; the loader alone touches the
    // synthesizer and the pins until then.
    std::atomic<bool> ready{true};
    // The first render after the soundfont came in sets the channels of the pieces
    // already playing, as their play would have.
    bool synthStarted = true;
    std::mutex deferredMutex;
    std::vector<MidiPreset> deferredPresets;
    std::thread loader;
    // The synthesizer that loads instruments ahead, made at the first preparation, and
    // what it holds pinned.
    mutable std::mutex preparing;
    fluid_settings_t* warmSettings = nullptr;
    fluid_synth_t* warmSynth = nullptr;
    int warmSoundfont = -1;
    std::vector<std::pair<int, int>> warmPinned;
    // What each channel starts with, as the synthesizer made it (see keepStartLevels).
    std::array<std::array<std::uint8_t, levelControllers.size()>, channelCount> startLevels{};
    std::array<int, channelCount> startBendRange{};
    std::map<std::pair<int, int>, int> pinCounts; // (bank, program): pieces that pinned it
    std::vector<SequencerPiece*> pieces;
    std::function<void()> onPieceEnded;
    EventProbe eventProbe;
    std::uint64_t synthesized = 0;
    // Frames asked of FluidSynth in all, dropped ones too (see retireCutVoices).
    std::uint64_t framesAsked = 0;
    // Every voice was cut and the synthesizer has not rendered since.
    bool voicesCut = false;
    std::array<float, 1024> left{};
    std::array<float, 1024> right{};
};

} // namespace platform
