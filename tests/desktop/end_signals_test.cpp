#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "desktop/end_signals.h"

// SIGTERM, SIGINT and SIGHUP reach the player's event loop as one call of its end, and the
// signals' handling is put back afterwards.

namespace {

TEST(EndOnSignals, EachSignalEndsOnceThroughTheEventLoop)
{
    for (const int number : desktop::EndOnSignals::handled) {
        SCOPED_TRACE(strsignal(number));
        struct sigaction before {};
        ::sigaction(number, nullptr, &before);
        int ends = 0;
        {
            desktop::EndOnSignals ending([&ends] { ++ends; });
            ::raise(number);
            ::raise(number);
            // The handler itself runs nothing: the end waits for the event loop.
            EXPECT_EQ(ends, 0);
            EXPECT_FALSE(ending.received());
            EXPECT_TRUE(QTest::qWaitFor([&ends] { return ends > 0; }, 10000));
            QCoreApplication::processEvents();
            // Two signals before the loop looked: one end.
            EXPECT_EQ(ends, 1);
            EXPECT_TRUE(ending.received());
            // What a signal does can change as the player goes on.
            ending.setEnd([&ends] { ends += 10; });
            ::raise(number);
            EXPECT_TRUE(QTest::qWaitFor([&ends] { return ends == 11; }, 10000));
        }
        struct sigaction after {};
        ::sigaction(number, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

// Started under nohup, the player keeps ignoring the hang-up.
TEST(EndOnSignals, ASignalIgnoredFromTheStartStaysIgnored)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ::sigaction(SIGHUP, &ignore, &before);
    int ends = 0;
    {
        desktop::EndOnSignals ending([&ends] { ++ends; });
        struct sigaction now {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ::raise(SIGHUP);
        QCoreApplication::processEvents();
        EXPECT_EQ(ends, 0);
    }
    ::sigaction(SIGHUP, &before, nullptr);
}

} // namespace
