#include "platform/media/movie_playback.h"

#include "platform/sound/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

namespace platform {

namespace {

// Decoding runs this far ahead of the clock: a few pictures, half a second of sound. An
// MPEG program stream may carry its sound well behind its pictures, so pictures are
// decoded past their target while the sound is short, up to about 48 MB of them.
constexpr std::size_t picturesAhead = 8;
constexpr std::size_t soundAhead = Mixer::sampleRate / 2;
constexpr std::size_t pictureBytesAhead = std::size_t(48) << 20;
// While playing, the thread looks at the clock at least this often (the sound clock moves
// without telling anyone).
constexpr double longestPoll = 0.010;
constexpr double shortestPoll = 0.001;
constexpr double untilRequest = std::numeric_limits<double>::infinity();

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::atomic<int> MoviePlayback::running{0};

double MoviePlayback::Clock::now(double wall, double soundPlayedSeconds) const
{
    if (followingSound)
        return base + soundPlayedSeconds;
    return running ? base + (wall - since) : base;
}

void MoviePlayback::Clock::start(double wall)
{
    since = wall;
    running = true;
}

void MoviePlayback::Clock::pause(double wall, double soundPlayedSeconds)
{
    if (!followingSound)
        base = now(wall, soundPlayedSeconds);
    running = false;
}

void MoviePlayback::Clock::restart(double at, bool sound, double wall)
{
    base = at;
    since = wall;
    followingSound = sound;
}

void MoviePlayback::Clock::leaveSound(double wall, double soundPlayedSeconds)
{
    base += soundPlayedSeconds;
    since = wall;
    followingSound = false;
}

MoviePlayback::MoviePlayback(std::filesystem::path file, std::unique_ptr<MovieDecoder> decoder,
                             DecodedMedia decoded, MovieSound& sound, MovieTiming timing,
                             Output output)
    : file(std::move(file)), sound(sound), timing(std::move(timing)), output(std::move(output)),
      decoder(std::move(decoder))
{
    frameDuration = this->decoder->frameDuration();
    const QSize size = this->decoder->pictureSize();
    const std::size_t pictureBytes = std::size_t(std::max(size.width() * size.height(), 1)) * 4;
    picturesMost = std::clamp<std::size_t>(pictureBytesAhead / pictureBytes, 16, 120);
    soundLeads = this->decoder->hasSound() && this->timing.followSound;
    sound.setRunning(false);
    sound.clear();
    clock.restart(0, soundLeads, wall());
    take(decoded);
    ++running;
    try {
        thread = std::thread([this] { run(); });
    } catch (...) {
        --running;
        throw;
    }
}

MoviePlayback::~MoviePlayback()
{
    {
        std::lock_guard guard(mutex);
        request.quit = true;
    }
    wake.notify_one();
    thread.join();
    --running;
    sound.setRunning(false);
}

std::uint64_t MoviePlayback::play(std::optional<double> fromSeconds)
{
    std::lock_guard guard(mutex);
    const double now = wall();
    if (fromSeconds) {
        // The sound starts again once the thread has cleared the queue and sought.
        request.seekTo = std::max(*fromSeconds, 0.0);
        sound.setRunning(false);
        clock.restart(*request.seekTo, soundLeads, now);
    } else if (!request.seekTo) {
        sound.setRunning(true);
    }
    if (!clock.running)
        clock.start(now);
    request.playing = true;
    wake.notify_one();
    return ++request.generation;
}

std::uint64_t MoviePlayback::stop()
{
    std::lock_guard guard(mutex);
    sound.setRunning(false);
    if (clock.running)
        clock.pause(wall(), soundPlayed());
    request.playing = false;
    wake.notify_one();
    return ++request.generation;
}

void MoviePlayback::run()
{
    std::unique_lock lock(mutex);
    while (!request.quit) {
        if (request.seekTo) {
            seekNow(lock);
            continue;
        }
        const double wait = step(lock);
        const auto changed = [this] {
            return request.quit || request.generation != stepGeneration;
        };
        if (wait == untilRequest)
            wake.wait(lock, changed);
        else if (wait > 0)
            wake.wait_for(lock, std::chrono::duration<double>(wait), changed);
    }
}

void MoviePlayback::seekNow(std::unique_lock<std::mutex>& lock)
{
    const double at = *request.seekTo;
    request.seekTo.reset();
    lock.unlock();
    restart(at);
    lock.lock();
    soundLeads = decoder && decoder->hasSound() && timing.followSound;
    clock.followingSound = soundLeads;
    if (!request.seekTo)
        sound.setRunning(request.playing);
}

double MoviePlayback::step(std::unique_lock<std::mutex>& lock)
{
    stepGeneration = request.generation;
    const bool playing = request.playing;
    feedSound();
    const double now = clockNow();
    if (playing) {
        if (std::optional<QImage> picture = takeDue(now)) {
            lock.unlock();
            output.frame(*picture, stepGeneration);
            lock.lock();
            return 0;
        }
        if (endReached(now)) {
            if (endedFor != stepGeneration) {
                endedFor = stepGeneration;
                lock.unlock();
                output.ended(endedFor);
                lock.lock();
            }
            return untilRequest;
        }
    }
    if (wantsPacket()) {
        lock.unlock();
        decodePacket();
        lock.lock();
        return 0;
    }
    if (!playing)
        return untilRequest;
    const double untilNext = pictures.empty() ? longestPoll : pictures.front().time - now;
    return std::clamp(untilNext, shortestPoll, longestPoll);
}

void MoviePlayback::restart(double at)
{
    pictures.clear();
    pendingSound.clear();
    pendingOffset = 0;
    sound.clear();
    decoderDone = false;
    pictureShown = false;
    endedFor = 0;
    picturesEnd = at;
    soundEnd = at;
    if (!decoder || !decoder->seek(at))
        reopen(at);
}

// A container that cannot seek is read again from the start.
void MoviePlayback::reopen(double at)
{
    const QSize size = decoder ? decoder->outputSize() : QSize();
    decoder.reset();
    try {
        decoder = std::make_unique<MovieDecoder>(file);
        decoder->setOutputSize(size);
        if (at > 0 && !decoder->seek(at))
            decoder.reset();
    } catch (const std::exception&) {
        decoder.reset();
    }
    decoderDone = !decoder;
}

// The latest picture whose time has come (those before it are dropped), or the first one
// after a start, at once.
std::optional<QImage> MoviePlayback::takeDue(double now)
{
    std::size_t due = 0;
    while (due < pictures.size() && pictures[due].time <= now)
        ++due;
    if (due == 0 && !pictureShown && !pictures.empty())
        due = 1;
    if (due == 0)
        return std::nullopt;
    QImage picture = std::move(pictures[due - 1].image);
    pictures.erase(pictures.begin(), pictures.begin() + std::ptrdiff_t(due));
    pictureShown = true;
    return picture;
}

bool MoviePlayback::wantsPacket() const
{
    if (decoderDone || pendingOffset < pendingSound.size())
        return false;
    if (pictures.size() < picturesAhead)
        return true;
    return pictures.size() < picturesMost && decoder->hasSound()
        && sound.queuedFrames() < soundAhead;
}

// A failure while decoding (memory running out, above all) ends the movie where it is, as
// a damaged file does: what was decoded before it still plays. Nothing may leave the
// decoding thread.
void MoviePlayback::decodePacket()
{
    decoded.clear();
    try {
        if (decoder->decodeNext(decoded))
            take(decoded);
        else
            decoderDone = true;
    } catch (const std::exception&) {
        decoded.clear();
        decoderDone = true;
    }
}

void MoviePlayback::take(DecodedMedia& media)
{
    for (MovieFrame& picture : media.frames) {
        picturesEnd = std::max(picturesEnd, picture.time + frameDuration);
        pictures.push_back(std::move(picture));
    }
    soundEnd += double(media.sound.size() / Mixer::channels) / Mixer::sampleRate;
    if (pendingOffset == pendingSound.size()) {
        pendingSound.clear();
        pendingOffset = 0;
    }
    pendingSound.insert(pendingSound.end(), media.sound.begin(), media.sound.end());
}

// Moves decoded sound into the queue the mixer drains. When the sound does not lead the
// clock, what does not fit is dropped rather than holding up the pictures.
void MoviePlayback::feedSound()
{
    const std::size_t waiting = (pendingSound.size() - pendingOffset) / Mixer::channels;
    if (waiting == 0)
        return;
    const std::size_t taken = sound.push(pendingSound.data() + pendingOffset, waiting);
    pendingOffset += taken * Mixer::channels;
    if (!clock.followingSound)
        pendingOffset = pendingSound.size();
}

// The sound has run out: played to the end of the file, or missing while as many pictures
// as may wait are waiting (a sound stream that stops before the pictures do).
bool MoviePlayback::soundGone() const
{
    return pendingOffset == pendingSound.size() && sound.queuedFrames() == 0
        && (decoderDone || pictures.size() >= picturesMost);
}

bool MoviePlayback::endReached(double now) const
{
    return decoderDone && pictures.empty() && !clock.followingSound
        && now >= std::max(picturesEnd, soundEnd);
}

// Once the sound has been played out the wall clock carries on from where it ended, for
// pictures that outlast the sound.
double MoviePlayback::clockNow()
{
    if (clock.followingSound && soundGone())
        clock.leaveSound(wall(), soundPlayed());
    return clock.now(wall(), soundPlayed());
}

double MoviePlayback::wall() const
{
    return timing.wallSeconds ? timing.wallSeconds() : steadySeconds();
}

double MoviePlayback::soundPlayed() const
{
    return double(sound.playedFrames()) / Mixer::sampleRate;
}

} // namespace platform
