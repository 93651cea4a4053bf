#include "platform/media/movie_device.h"

#include "platform/errors.h"
#include "platform/files/file_stamp.h"
#include "platform/mci/mci_service.h"
#include "platform/media/movie_screen.h"
#include "platform/sound/mixer.h"

#include <cmath>
#include <mutex>

namespace platform {

namespace {

// Two seconds of sound may wait in the queue.
constexpr std::size_t soundQueueFrames = 2 * Mixer::sampleRate;
// A file that gives no picture in this many packets is not taken for a movie.
constexpr int packetsForFirstPicture = 2000;

DecodedMedia decodeFirstPicture(MovieDecoder& decoder, const std::filesystem::path& file)
{
    DecodedMedia decoded;
    for (int packet = 0; decoded.frames.empty() && packet < packetsForFirstPicture; ++packet) {
        if (!decoder.decodeNext(decoded))
            break;
    }
    if (decoded.frames.empty())
        throw GameError("the movie \"" + file.string() + "\" has no picture that decodes");
    return decoded;
}

// A movie open at its first picture: the decoder and what it has given so far.
struct OpenedMovie {
    std::unique_ptr<MovieDecoder> decoder;
    DecodedMedia decoded;
};

OpenedMovie openMovie(const std::filesystem::path& file, QSize outputSize)
{
    auto decoder = std::make_unique<MovieDecoder>(file);
    decoder->setOutputSize(outputSize);
    DecodedMedia decoded = decodeFirstPicture(*decoder, file);
    return {std::move(decoder), std::move(decoded)};
}

// The one movie opened ahead, under the stamp its file had before it was read.
struct PreparedMovie {
    FileStamp stamp;
    QSize outputSize;
    OpenedMovie opened;
};

std::mutex preparedMutex;
std::optional<PreparedMovie> prepared; // under preparedMutex

// The movie opened ahead from this file as it is now, at this size, taken out; or the movie
// opened now.
OpenedMovie takeOrOpenMovie(const std::filesystem::path& file, QSize outputSize)
{
    std::optional<PreparedMovie> ahead;
    {
        const std::lock_guard lock(preparedMutex);
        ahead.swap(prepared);
    }
    if (ahead && ahead->outputSize == outputSize && fileStamp(file) == ahead->stamp)
        return std::move(ahead->opened);
    return openMovie(file, outputSize);
}

} // namespace

bool prepareMovie(const std::filesystem::path& file, QSize outputSize)
{
    const std::optional<FileStamp> stamp = fileStamp(file);
    if (!stamp)
        return false;
    {
        const std::lock_guard lock(preparedMutex);
        if (prepared && prepared->stamp == *stamp && prepared->outputSize == outputSize)
            return true;
    }
    forgetPreparedMovie();
    // A module that cannot be loaded is said by the movie that needs it, not from here.
    prepareMovieModule();
    if (!movieModuleLoaded())
        return false;
    try {
        OpenedMovie opened = openMovie(file, outputSize);
        const std::lock_guard lock(preparedMutex);
        prepared = PreparedMovie{*stamp, outputSize, std::move(opened)};
        return true;
    } catch (const GameError&) {
        return false;
    }
}

void forgetPreparedMovie()
{
    std::optional<PreparedMovie> gone;
    const std::lock_guard lock(preparedMutex);
    gone.swap(prepared);
}

bool moviePrepared()
{
    const std::lock_guard lock(preparedMutex);
    return prepared.has_value();
}

MovieDevice::MovieDevice(const std::filesystem::path& file, Mixer& mixer, QWidget* window,
                         MovieTiming timing)
    : mixer(mixer), sound(soundQueueFrames), window(window)
{
    // Scaled to the window on the decoding thread, so that the GUI thread only copies.
    auto [decoder, decoded] = takeOrOpenMovie(file, window ? window->size() : QSize());
    length = std::llround(decoder->duration() * 1000);
    MoviePlayback::Output output{
        [this](const QImage& picture, std::uint64_t made) {
            QMetaObject::invokeMethod(
                &receiver, [this, picture, made] { showPicture(picture, made); },
                Qt::QueuedConnection);
        },
        [this](std::uint64_t made) {
            QMetaObject::invokeMethod(&receiver, [this, made] { finish(made); },
                                      Qt::QueuedConnection);
        },
    };
    playback = std::make_unique<MoviePlayback>(file, std::move(decoder), std::move(decoded), sound,
                                               std::move(timing), std::move(output));
    mixer.addSource(&sound);
}

MovieDevice::~MovieDevice()
{
    close();
}

void MovieDevice::play(std::optional<std::int64_t> fromMs)
{
    if (!playback)
        return;
    std::optional<double> from;
    if (fromMs)
        from = double(*fromMs) / 1000.0;
    generation = playback->play(from);
    current = MciMode::Playing;
}

void MovieDevice::stop()
{
    if (!playback)
        return;
    generation = playback->stop();
    current = MciMode::Stopped;
}

void MovieDevice::close()
{
    if (!playback)
        return;
    playback.reset();
    mixer.removeSource(&sound);
    delete screen.data();
    current = MciMode::NotReady;
}

void MovieDevice::showPicture(const QImage& picture, std::uint64_t made)
{
    if (made != generation || !playback || !window)
        return;
    if (!screen)
        screen = new MovieScreen(window);
    screen->showFrame(picture);
}

void MovieDevice::finish(std::uint64_t made)
{
    if (made == generation && current == MciMode::Playing)
        current = MciMode::Stopped;
}

void registerMovieDevice(MciService& service, Mixer& mixer, std::shared_ptr<MovieDisplay> display,
                         MovieTiming timing)
{
    service.registerDeviceType(
        "mpegvideo", {".mpg", ".mpeg", ".mpe", ".m1v", ".avi", ".mp4"},
        [&mixer, display, timing](const std::filesystem::path& file) -> std::unique_ptr<MciDevice> {
            return std::make_unique<MovieDevice>(file, mixer, display->window(), timing);
        });
}

} // namespace platform
