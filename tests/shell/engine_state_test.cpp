/*
 * Checks that EngineState starts with every mode off, its counters at zero and its arrays empty.
 * It also checks that the arrays are indexed within the game's own bounds and throw ValueError
 * outside them.
 */
#include <gtest/gtest.h>

#include "shell/engine_state.h"

namespace {

TEST(EngineState, StartsAllZeroFalseAndEmpty)
{
    const EngineState state;
    EXPECT_FALSE(state.titleMode || state.gameMode || state.loadScreenMode ||
                 state.cgGalleryMode || state.musicRoomMode || state.sceneReplayMode ||
                 state.movieGalleryMode || state.openingRunning);
    EXPECT_EQ(state.savePoint, 0);
    EXPECT_EQ(state.replayMarker, 0);
    EXPECT_EQ(state.scriptFile, 0);
    // endingFlags runs from 1 to 4 and cgSeen from 1 to 999; the other test shows indexes outside
    // these throw.
    for (long k = 1; k <= 4; ++k)
        EXPECT_EQ(state.endingFlags[k], 0);
    for (long n = 1; n <= 999; ++n)
        EXPECT_FALSE(state.cgSeen[n]);
    EXPECT_TRUE(state.sceneTitles[1].empty());
    EXPECT_TRUE(state.choiceLines[0].empty());
}

TEST(EngineState, ArraysUseTheGamesOwnBounds)
{
    EngineState state;
    // Flag 2 is the scene replay's flag and scene 1's title is sceneTitles(1).
    state.endingFlags[2] = 1;
    state.sceneTitles[1] = "first";
    EXPECT_EQ(state.endingFlags[2], 1);
    EXPECT_EQ(state.sceneTitles[1], "first");
    // Both neighbours of the 1 to 4 range, and a negative index, are rejected.
    for (long bad : {0L, 5L, -1L})
        EXPECT_THROW(state.endingFlags[bad], platform::ValueError);
    EXPECT_THROW(state.cgSeen[1000], platform::ValueError);
    // choiceLines accepts index 0 but rejects 2.
    EXPECT_THROW(state.choiceLines[2], platform::ValueError);
    EXPECT_NO_THROW(state.choiceLines[0]);
}

} // namespace
