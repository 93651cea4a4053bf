#include "platform/media/movie_playback.h"

#include "platform/media/movie_codec.h"
#include "platform/media/movie_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <new>
#include <vector>

// The decoding thread keeps going whatever the decoding does: a failure inside it ends the
// movie where it is, as a damaged file does.

namespace {

using platform::DecodedMedia;
using platform::MoviePlayback;

// A codec that gives `pictures` pictures of 1/25 s, the grey level of each its number, and
// then runs out of memory. A seek goes back to its first picture.
class MemoryFailingCodec : public platform::MovieCodec {
public:
    explicit MemoryFailingCodec(int pictures) : pictures(pictures) {}

    bool hasSound() const override { return false; }
    QSize pictureSize() const override { return {8, 8}; }
    void setOutputSize(QSize) override {}
    QSize outputSize() const override { return {}; }
    double frameDuration() const override { return 0.04; }
    double duration() const override { return 0.04 * pictures; }
    bool decodeNext(DecodedMedia& out) override
    {
        if (given == pictures)
            throw std::bad_alloc();
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(qRgb(given, given, given));
        out.frames.push_back({picture, 0.04 * given});
        ++given;
        return true;
    }
    bool seek(double) override
    {
        given = 0;
        return true;
    }

private:
    const int pictures;
    int given = 0;
};

// What the playback handed over, from its decoding thread.
struct Handed {
    std::mutex mutex;
    std::vector<int> pictures; // grey levels
    std::vector<std::uint64_t> endings;

    MoviePlayback::Output output()
    {
        return {[this](const QImage& picture, std::uint64_t) {
                    const std::lock_guard lock(mutex);
                    pictures.push_back(qRed(picture.pixel(0, 0)));
                },
                [this](std::uint64_t generation) {
                    const std::lock_guard lock(mutex);
                    endings.push_back(generation);
                }};
    }
    bool ended(std::uint64_t generation)
    {
        const std::lock_guard lock(mutex);
        return !endings.empty() && endings.back() == generation;
    }
    int lastPicture()
    {
        const std::lock_guard lock(mutex);
        return pictures.empty() ? -1 : pictures.back();
    }
};

TEST(MoviePlaybackTest, RunningOutOfMemoryWhileDecodingEndsTheMovieThere)
{
    for (int pictures : {1, 3, 12}) {
        SCOPED_TRACE(pictures);
        auto decoder = std::make_unique<platform::MovieDecoder>(
            std::make_unique<MemoryFailingCodec>(pictures));
        DecodedMedia first;
        ASSERT_TRUE(decoder->decodeNext(first));
        platform::MovieSound sound(4096);
        auto clock = std::make_shared<movietest::ManualClock>();
        Handed handed;
        {
            MoviePlayback playback("stand-in.mpg", std::move(decoder), std::move(first), sound,
                                   movietest::manualTiming(clock, false), handed.output());
            // Twice: after the failure the movie starts again from its beginning.
            for (int round = 0; round < 2; ++round) {
                const std::uint64_t generation = playback.play(0.0);
                clock->advance(1.0);
                EXPECT_TRUE(movietest::eventually([&] { return handed.ended(generation); }))
                    << round;
                EXPECT_EQ(handed.lastPicture(), pictures - 1) << round;
            }
        }
        EXPECT_EQ(MoviePlayback::runningThreads(), 0);
    }
}

} // namespace
