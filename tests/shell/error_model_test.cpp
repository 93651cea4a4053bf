#include <gtest/gtest.h>

#include "support/test_window.h"

namespace {

TEST(ErrorModel, AnErrorInAHandlerIsReportedAndEndsTheProgram)
{
    TestWindow window;
    int ranAfterEnd = 0;
    window->runHandler("test", [] { throw platform::FileNotFoundError("File not found: \"\\x\""); });
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_EQ(window.host.boxes[0].text, QStringLiteral("File not found: \"\\x\""));
    EXPECT_EQ(window.host.boxes[0].icon, platform::MessageIcon::Critical);
    EXPECT_TRUE(window.host.programEnded());

    // Once the program has ended no further handler runs.
    window->runHandler("later", [&] { ++ranAfterEnd; });
    EXPECT_EQ(ranAfterEnd, 0);
}

TEST(ErrorModel, ArrayBoundsAreErrorsNotStrayWrites)
{
    TestWindow window;
    window->runHandler("test", [&] { window->state.endingFlags[5] = 1; });
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_TRUE(window.host.boxes[0].text.contains("5"));
    EXPECT_TRUE(window.host.programEnded());
}

TEST(ErrorModel, ScriptErrorStopShowsTheFileErrorBoxAndClosesTheScenario)
{
    TestWindow window;
    window->state.scriptFile = 1;
    bool after = false;
    window->runHandler("test", [&] {
        window->withScriptErrorStop([] { throw platform::ValueError("bad number \"x\""); });
        after = true;
    });
    EXPECT_FALSE(after);
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_EQ(window.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
    EXPECT_EQ(window.host.boxes[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(window.host.boxes[0].text, QStringLiteral("bad number \"x\""));
    EXPECT_EQ(window->state.scriptFile, 0);
    EXPECT_TRUE(window.host.programEnded());
}

TEST(ErrorModel, NothingEscapesIntoTheEventLoop)
{
    TestWindow window;
    window->runHandler("test", [] { throw std::runtime_error("boom"); });
    ASSERT_EQ(window.host.boxes.size(), 1u);
    EXPECT_TRUE(window.host.boxes[0].text.contains("boom"));
}

} // namespace
