#pragma once

#include "platform/mci/mci_device.h"
#include "platform/media/movie_playback.h"
#include "platform/media/movie_sound.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace platform {

class MciService;
class Mixer;
class MovieScreen;

// The window the next movie opened is drawn into: the multimedia control sets it from its
// hWndDisplay property before it opens a movie. GUI thread only.
class MovieDisplay {
public:
    void setWindow(QWidget* window) { target = window; }
    QWidget* window() const { return target; }

private:
    QPointer<QWidget> target;
};

// A movie behind an alias of the MCI service: an "mpegvideo" device. Anything libavformat
// opens that has a video stream plays (MPEG-1 program streams above all). The pictures
// are drawn over the display window given at open (see MovieScreen) as the movie's clock
// reaches them; the sound goes to the mixer. After the end, and after stop(), the last
// picture stays; close() takes it away so the window shows its own picture again.
//
// Every member is for the GUI thread, where the device is made. Decoding runs on a thread
// of its own, which hands pictures and the end of the movie back by queued calls.
class MovieDevice : public MciDevice {
public:
    // Opens the movie and decodes up to its first picture, then starts the decoding thread,
    // stopped at the beginning. Throws GameError naming the file when it is missing, is not
    // a movie, or has no picture that decodes; nothing is then left running. `window` may be
    // null (sound only). The mixer must outlive the device.
    MovieDevice(const std::filesystem::path& file, Mixer& mixer, QWidget* window,
                MovieTiming timing = {});
    ~MovieDevice() override;
    MovieDevice(const MovieDevice&) = delete;
    MovieDevice& operator=(const MovieDevice&) = delete;

    // From `fromMs` when given (0 is the beginning), else from where it stands.
    void play(std::optional<std::int64_t> fromMs) override;
    void stop() override;
    void close() override;
    MciMode mode() const override { return current; }
    std::int64_t lengthMs() const override { return length; }

    // Decoding threads of movie devices running in the process now.
    static int decodingThreads() { return MoviePlayback::runningThreads(); }

private:
    void showPicture(const QImage& picture, std::uint64_t generation);
    void finish(std::uint64_t generation);

    Mixer& mixer;
    MovieSound sound;
    // Lives on the GUI thread; the decoding thread's queued calls are delivered through it.
    QObject receiver;
    QPointer<QWidget> window;
    QPointer<MovieScreen> screen;
    MciMode current = MciMode::Stopped;
    std::uint64_t generation = 0;
    std::int64_t length = 0;
    // Last, so that the thread is stopped before anything it uses goes.
    std::unique_ptr<MoviePlayback> playback;
};

// One movie opened ahead of its device: the file opened and decoded up to its first picture,
// scaled to `outputSize` (empty: the movie's own size), for any thread. The next
// MovieDevice made on the same file, unchanged since (its FileStamp), for a window of that
// size takes it over instead of opening the file itself; any other device lets it go. One
// movie is kept at a time: a new one replaces it. A file that is missing or does not play
// is left for the device to report: nothing is kept and nothing is said. Returns whether
// the movie is now kept.
bool prepareMovie(const std::filesystem::path& file, QSize outputSize);
void forgetPreparedMovie();
bool moviePrepared();

// Makes the MCI service open movie files (.mpg .mpeg .mpe .m1v .avi .mp4, or any file
// with "type mpegvideo") as MovieDevices drawn into `display`'s window. The service keeps
// a share of the display; `mixer` must outlive the service's devices.
void registerMovieDevice(MciService& service, Mixer& mixer, std::shared_ptr<MovieDisplay> display,
                         MovieTiming timing = {});

} // namespace platform
