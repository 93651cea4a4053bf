#pragma once

#include <string>
#include <string_view>

namespace platform {

// The movie control on the stage: a set of properties and named commands in the manner of
// the old multimedia control. Commands are taken without regard to case. A command given to
// a control with no open device has no effect and raises nothing.
class MultimediaControl {
public:
    bool Notify = false;
    bool Wait = false;
    bool Shareable = false;
    std::string DeviceType;
    std::string FileName;

    // Boolean properties addressed by their dispatch numbers; they are accepted and have no
    // effect on playback.
    void setPropertyById(int dispatchId, bool value);

    // "Open", "Close", "Play", "Stop", "Prev" or "Sound". Returns false for a name the
    // control does not know.
    bool command(std::string_view name);

    bool isOpen() const { return open; }

private:
    bool open = false;
    bool property14 = false;
    bool property40 = false;
};

} // namespace platform
