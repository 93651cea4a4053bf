#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

enum class MciMode { NotReady, Playing, Stopped, Paused };

// One open piece behind an alias of the MCI service (a MIDI piece, a movie). Every call
// comes from the game thread through the service. A device reports failures by throwing
// a GameError; the service turns it into an error reply.
class MciDevice {
public:
    virtual ~MciDevice() = default;

    // Starts playing from `fromMs` milliseconds, or from where it stands when nothing is
    // given. Returns at once.
    virtual void play(std::optional<std::int64_t> fromMs) = 0;
    // Stops where it is; a later play() without a position goes on from there.
    virtual void stop() = 0;
    // Stops and lets go of everything the device holds. Called once, before destruction.
    virtual void close() = 0;
    virtual MciMode mode() const = 0;
    virtual std::int64_t lengthMs() const = 0;
};

// Makes a device for a real file, or throws a GameError naming the file and the reason.
using MciDeviceFactory =
    std::function<std::unique_ptr<MciDevice>(const std::filesystem::path& file)>;

} // namespace platform
