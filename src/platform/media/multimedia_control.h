#pragma once

#include "platform/media/movie_timing.h"

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class MciService;
class Mixer;
class MovieDisplay;

// The movie control on the stage: a set of properties and named commands in the manner of
// the old multimedia control. It plays through the MCI service, under the alias MMCTL1, so
// the service's log shows what it does and "close all" closes its movie as well.
//
// Commands are taken without regard to case. A command given to a control with no open
// device has no effect and raises nothing; so has one whose device the service closed
// behind its back. An Open that fails (no such file, not a movie, no picture that decodes)
// leaves the control closed and says nothing. Notify, Wait and Shareable are kept and
// change nothing: no command blocks, Play returns while the movie plays.
//
// GUI thread only. The service and the mixer must outlive the control.
class MultimediaControl {
public:
    static constexpr int modeNotReady = 524;
    static constexpr int modeStopped = 525;
    static constexpr int modePlaying = 526;
    static constexpr int modePaused = 529;

    // Registers the "mpegvideo" device type with `mci` (see registerMovieDevice), drawing
    // into this control's hWndDisplay.
    MultimediaControl(MciService& mci, Mixer& mixer, MovieTiming timing = {});
    // A control with no service behind it yet: it keeps its properties and every command
    // finds it closed until attach().
    MultimediaControl();
    MultimediaControl(const MultimediaControl&) = delete;
    MultimediaControl& operator=(const MultimediaControl&) = delete;

    // What the first constructor does, for an owner that makes the service after the
    // control. Call it once, before the first Open.
    void attach(MciService& mci, Mixer& mixer, MovieTiming timing = {});

    bool Notify = false;
    bool Wait = false;
    bool Shareable = false;
    std::string DeviceType;
    // The path as the game gives it: its folder, "\" and a Windows-style name.
    std::string FileName;
    // The window a movie is drawn into, read at Open; null plays the sound alone.
    QWidget* hWndDisplay = nullptr;

    // The old MCI mode numbers: 524 nothing open, 525 stopped (also at the end), 526
    // playing.
    int Mode() const;

    // Boolean properties addressed by their dispatch numbers; they are accepted and have no
    // effect on playback.
    void setPropertyById(int dispatchId, bool value);

    // "Open", "Close", "Play", "Stop", "Prev" (back to the beginning; the next Play starts
    // there) or "Sound" (no effect). Returns false for a name the control does not know.
    bool command(std::string_view name);

    bool isOpen() const { return open; }

private:
    void openMovie();
    void closeMovie();
    void playMovie();
    void stopMovie();
    void rewindMovie();
    std::string send(const std::string& what) const;

    MciService* mci = nullptr;
    std::shared_ptr<MovieDisplay> display;
    bool open = false;
    bool fromStart = false;
    bool property14 = false;
    bool property40 = false;
};

} // namespace platform
