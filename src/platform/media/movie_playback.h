#pragma once

#include "platform/media/movie_decoder.h"
#include "platform/media/movie_sound.h"
#include "platform/media/movie_timing.h"

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

// The decoding thread of one open movie. It decodes ahead a little, fills the movie's
// sound queue, and hands each picture over through `frame` when the movie's clock reaches
// its time; the first picture after a start or seek is handed over at once. When the
// last picture has had its time and the sound has been played out it calls `ended`. Both
// are called on the decoding thread with the generation of the request they answer, so
// the receiver can drop what a later request made stale; they must only pass the news on
// (a queued Qt call) and return.
//
// play() and stop() are for the thread that owns the movie; they return at once. The
// destructor stops the thread and waits for it.
class MoviePlayback {
public:
    struct Output {
        std::function<void(const QImage& picture, std::uint64_t generation)> frame;
        std::function<void(std::uint64_t generation)> ended;
    };

    // `decoded` is what the decoder has already given from the start (at least the first
    // picture). `sound` must outlive the playback.
    MoviePlayback(std::filesystem::path file, std::unique_ptr<MovieDecoder> decoder,
                  DecodedMedia decoded, MovieSound& sound, MovieTiming timing, Output output);
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // Each returns the generation of the new request.
    std::uint64_t play(std::optional<double> fromSeconds);
    std::uint64_t stop();

    // Playbacks (each with its decoding thread) alive in the process now.
    static int runningThreads() { return running.load(); }

private:
    struct Request {
        bool playing = false;
        std::optional<double> seekTo;
        bool quit = false;
        std::uint64_t generation = 0;
    };

    // Media time from the wall clock, or from the sound played while the sound leads.
    struct Clock {
        bool running = false;
        bool followingSound = false;
        double base = 0;  // media time at `since`, or of the first queued sound frame
        double since = 0; // wall time

        double now(double wall, double soundPlayed) const;
        void start(double wall);
        void pause(double wall, double soundPlayed);
        void restart(double at, bool sound, double wall);
        void leaveSound(double wall, double soundPlayed);
    };

    void run();
    // The decoding thread's steps. Each is called with `lock` held and returns with it
    // held; decoding, seeking and handing over happen with it released.
    void seekNow(std::unique_lock<std::mutex>& lock);
    // Does one piece of work; returns how long to wait (seconds) before the next, 0 for
    // none, infinity to wait for a request.
    double step(std::unique_lock<std::mutex>& lock);
    std::optional<QImage> takeDue(double now);
    bool wantsPacket() const;
    void decodePacket();
    void take(DecodedMedia& media);
    void feedSound();
    bool soundGone() const;
    bool endReached(double now) const;
    double clockNow();

    // Without the lock (the decoding thread's own state).
    void restart(double at);
    void reopen(double at);

    double wall() const;
    double soundPlayed() const;

    static std::atomic<int> running;

    // Fixed at construction.
    const std::filesystem::path file;
    MovieSound& sound;
    const MovieTiming timing;
    const Output output;

    // Shared with the owner's thread, under `mutex`. The owner moves the clock itself, so
    // a start or stop counts from the moment it was asked for.
    std::mutex mutex;
    std::condition_variable wake;
    Request request;
    Clock clock;
    bool soundLeads = false;

    // The decoding thread's own.
    std::unique_ptr<MovieDecoder> decoder;
    DecodedMedia decoded;
    std::deque<MovieFrame> pictures;
    std::vector<float> pendingSound;
    std::size_t pendingOffset = 0;
    double frameDuration = 0.04;
    std::size_t picturesMost = 16;
    double picturesEnd = 0;
    double soundEnd = 0;
    bool decoderDone = false;
    bool pictureShown = false;
    std::uint64_t stepGeneration = 0;
    std::uint64_t endedFor = 0;

    std::thread thread;
};

} // namespace platform
