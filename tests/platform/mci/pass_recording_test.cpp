#include "platform/mci/pass_recording.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PassRecording;
using Phase = PassRecording::Phase;

const std::vector<float> half(44100, 0.5f);

// Captures `frames` frames of 0.5 in steps of at most a second.
void captureFrames(PassRecording& recording, std::size_t frames)
{
    for (std::size_t done = 0; done < frames;) {
        const std::size_t step = std::min(frames - done, half.size());
        recording.capture(half.data(), half.data(), step);
        done += step;
    }
}

// A body longer than the recording may keep is never kept: refused at the start when the
// piece says so, dropped when it outgrows the room its length asked for.
TEST(PassRecordingTest, ABodyTooLongIsNotKept)
{
    PassRecording recording;
    EXPECT_FALSE(recording.start(PassRecording::maxBodyFrames));
    EXPECT_EQ(recording.phase(), Phase::Empty);

    ASSERT_TRUE(recording.start(1000));
    captureFrames(recording, 1000 + 44100 + 1);
    EXPECT_EQ(recording.phase(), Phase::Empty);
    recording.endBody();
    EXPECT_FALSE(recording.hasBody());
}

TEST(PassRecordingTest, TheTailEndsAtItsLimitOrWhereItWasStopped)
{
    for (const bool stoppedEarly : {false, true}) {
        SCOPED_TRACE(stoppedEarly);
        PassRecording recording;
        ASSERT_TRUE(recording.start(1000));
        captureFrames(recording, 1000);
        recording.endBody();
        EXPECT_EQ(recording.phase(), Phase::Tail);
        EXPECT_FALSE(recording.hasTail()) << "not while it is still captured";
        captureFrames(recording, stoppedEarly ? 300 : PassRecording::maxTailFrames + 500);
        if (stoppedEarly)
            recording.stop();
        EXPECT_EQ(recording.phase(), Phase::Complete);
        EXPECT_EQ(recording.bodyFrames(), 1000u);
        EXPECT_EQ(recording.tailFrames(), stoppedEarly ? 300u : PassRecording::maxTailFrames);

        std::vector<float> stereo(2 * 400, 0.25f);
        EXPECT_EQ(recording.mixBody(stereo.data(), 800, 400), 200u);
        EXPECT_NEAR(stereo[0], 0.75f, 1e-4f);
        EXPECT_EQ(stereo[2 * 200], 0.25f) << "nothing added past the body's end";
    }
}

} // namespace
