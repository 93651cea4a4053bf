#pragma once

#include "platform/files/game_folder.h"
#include "platform/mci/mci_device.h"
#include "platform/mci/mci_command.h"
#include "platform/mci/sequencer_settings.h"
#include "platform/sound/mixer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Sequencer;

// A command the service was sent and the text it answered.
struct LogEntry {
    std::string command;
    std::string reply;
};

// Our stand-in for the old MCI command-string service: the game sends text commands
// ("open \"<path>\" alias MIDI1", "play MIDI1 from 0", "status MIDI1 mode", "close all")
// and gets text back. Keywords and aliases are taken without regard to case. A command
// that succeeds and asks nothing answers "". A bad command, a file that cannot be opened
// or an alias that is not open answers a text starting with "error: "; the service never
// throws for a command. The caller cuts replies to the length of its buffer.
//
// Paths (code page 932 bytes) come as the game builds them: its folder's real path, "\"
// and a Windows-style name. Below the game folder (or relative) they are looked up as
// game paths, without regard to case; any other path is taken as a real one once its "\"
// are turned into "/".
//
// Devices: MIDI files (.mid, .midi, .rmi) open as "sequencer" devices over one shared
// FluidSynth synthesizer, started on the first MIDI open. Other kinds are added with
// registerDeviceType(). Game-thread only, except the piece-ended callback. The folder and
// the mixer must outlive the service.
class MciService {
public:
    MciService(const GameFolder& folder, Mixer& mixer, SequencerSettings settings = {});
    ~MciService();
    MciService(const MciService&) = delete;
    MciService& operator=(const MciService&) = delete;

    std::string send(std::string_view command);

    // The same for a command that names a file in quotes as its second word ("open
    // \"<file>\" alias MIDI1"), with the file's name handed over beside the text: the
    // name is taken as given rather than read back from the text, so a path holding
    // quotes, blanks or any other byte (a game folder may be called anything) opens as it
    // is. The log keeps the command as it was sent. A command that does not hold `file`
    // quoted after its verb answers an error.
    std::string send(std::string_view command, std::string_view file);

    // The commands sent lately and their replies, oldest first. The player sends commands
    // for as long as it runs (a repeating movie asks its mode ten times a second), so the
    // log keeps at most logCapacity entries: when it is full, the older half goes.
    static constexpr std::size_t logCapacity = 4096;
    const std::vector<LogEntry>& log() const { return entries; }
    void clearLog() { entries.clear(); }

    // Opens files of the given extensions (with the dot, any case) or the given type name
    // ("open x type <name>") with `factory`. A later registration of a name or extension
    // replaces the earlier one.
    void registerDeviceType(std::string name, std::vector<std::string> extensions,
                            MciDeviceFactory factory);

    // See Sequencer::setOnPieceEnded: called on the audio thread when a MIDI piece reaches
    // its end. Post it to the GUI thread (a queued Qt call) and return.
    void setOnPieceEnded(std::function<void()> callback);

    // Stops every open device where it stands, without a command of the game and without
    // an entry in the log: the program is ending and nothing may play on.
    void stopAll();

    // The MIDI engine, once a MIDI file has been opened (nullptr before).
    Sequencer* sequencer() const { return midi.get(); }

private:
    struct DeviceType {
        std::string name;
        std::vector<std::string> extensions; // lower case
        MciDeviceFactory factory;
    };
    struct OpenDevice {
        std::string alias; // as first given
        std::unique_ptr<MciDevice> device;
    };

    // A command split into words, with its text for the words that span blanks.
    struct Request {
        std::vector<MciToken> words;
        std::string_view text;
    };

    std::string answer(std::string_view command,
                       std::optional<std::vector<MciToken>> words, const char* unreadable);
    std::string run(const Request& request);
    std::string open(const Request& request);
    std::string play(const Request& request);
    std::string stop(const Request& request);
    std::string close(const Request& request);
    std::string status(const Request& request);

    MciDevice* find(std::string_view alias);
    const DeviceType* typeFor(std::string_view typeName, std::string_view path) const;
    std::filesystem::path resolve(std::string_view path) const;
    Sequencer& sequencerEngine();
    void closeAll();

    const GameFolder& folder;
    Mixer& mixer;
    SequencerSettings sequencerSettings;
    std::function<void()> onPieceEnded;
    std::vector<DeviceType> types;
    std::vector<LogEntry> entries;
    // Declared before the devices so that every device is closed before the engine goes.
    std::unique_ptr<Sequencer> midi;
    std::map<std::string, OpenDevice> devices; // by lower-case alias
};

} // namespace platform
