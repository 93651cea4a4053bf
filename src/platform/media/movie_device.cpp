#include "platform/media/movie_device.h"

#include "platform/errors.h"
#include "platform/mci/mci_service.h"
#include "platform/media/movie_screen.h"
#include "platform/sound/mixer.h"

#include <cmath>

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

} // namespace

MovieDevice::MovieDevice(const std::filesystem::path& file, Mixer& mixer, QWidget* window,
                         MovieTiming timing)
    : mixer(mixer), sound(soundQueueFrames), window(window)
{
    auto decoder = std::make_unique<MovieDecoder>(file);
    // Scaled to the window on the decoding thread, so that the GUI thread only copies.
    if (window)
        decoder->setOutputSize(window->size());
    DecodedMedia decoded = decodeFirstPicture(*decoder, file);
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
