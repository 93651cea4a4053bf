#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "reading/read_pages.h"
#include "support/game_files.h"

// The file of the pages read: a damaged line costs only that line, and skipping (dozens of
// new pages a second) writes it at most once a second without losing a page.

namespace {

namespace fs = std::filesystem;
using reading::ReadPages;

const std::string header = "vnplayer read pages 1\n";
const std::string first = "10 0123456789abcdef\n";
const std::string second = "2048 000000000000002a\n";

struct DamageCase {
    const char* what;
    std::string content;
    std::set<PageKey> kept;
    std::size_t damaged;
};

TEST(ReadPagesFile, EveryReadableLineCountsAndADamagedOneIsSkipped)
{
    const std::set<PageKey> both = {{10, 0x0123456789abcdefu}, {2048, 42}};
    const DamageCase cases[] = {
        {"missing", "", {}, 0},
        {"whole", header + first + second, both, 0},
        {"a line of two short fields", header + first + "12 34\n" + second, both, 1},
        {"a letter in the offset", header + "x12 0000000000000001\n" + first + second, both, 1},
        {"a letter past f in the hash", header + first + "12 000000000000000g\n" + second, both, 1},
        {"a negative offset", header + first + second + "-1 0000000000000001\n", both, 1},
        {"a last line cut short",
         header + first + second.substr(0, 10),
         {{10, 0x0123456789abcdefu}},
         1},
        {"a damaged header", "vnplayer read pag\n" + first + second, both, 1},
        {"a header of another version",
         "vnplayer read pages 2\n" + first,
         {{10, 0x0123456789abcdefu}},
         1},
        {"line ends of CR LF",
         header + first + "\r\n" + second.substr(0, second.size() - 1) + "\r\n", both, 0},
        {"an empty line and a garbage line", header + first + "\n" + "garbage\n" + second, both, 1},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t damaged = 99;
        EXPECT_EQ(ReadPages::parse(c.content, &damaged), c.kept);
        EXPECT_EQ(damaged, c.damaged);

        // The file keeps the pages it held, adds the new one, and drops the damaged lines.
        QTemporaryDir data;
        const fs::path file = fs::path(data.path().toStdString()) / "pages.txt";
        if (!c.content.empty())
            writeGameFile(data.path(), "pages.txt", c.content);
        testing::internal::CaptureStderr();
        {
            ReadPages pages(file);
            EXPECT_EQ(pages.size(), c.kept.size());
            EXPECT_TRUE(pages.mark({7, 7}));
            pages.save();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        std::set<PageKey> written = c.kept;
        written.insert({7, 7});
        EXPECT_EQ(readGameFile(data.path(), "pages.txt"), ReadPages::format(written));
        // A damage is said once, naming the file; a whole file says nothing.
        EXPECT_EQ(said.find("pages.txt") != std::string::npos, c.damaged != 0) << said;
        EXPECT_EQ(said.find("vnplayer:"), said.rfind("vnplayer:")) << said;
    }
}

// A file that is there but cannot be read (here a folder stands in its place) is reported
// and left as it is: writing it would lose what it holds.
TEST(ReadPagesFile, AFileThatCannotBeReadIsLeftAlone)
{
    QTemporaryDir data;
    const fs::path file = fs::path(data.path().toStdString()) / "pages.txt";
    fs::create_directory(file);
    writeGameFile(QString::fromStdString(file.string()), "inside", "kept");
    testing::internal::CaptureStderr();
    {
        ReadPages pages(file);
        pages.mark({1, 1});
        pages.save();
        pages.flush();
        EXPECT_TRUE(pages.contains({1, 1}));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("pages.txt"), std::string::npos) << said;
    EXPECT_EQ(readGameFile(QString::fromStdString(file.string()), "inside"), "kept");
}

// Pages marked and saved as skipping does, against a clock the test moves: the first save
// writes at once, saves within a second of a write leave the pages outstanding, the first
// save after the second writes them all, and flush() (or the end) writes what is left.
TEST(ReadPagesFile, SkippingWritesAtMostOnceASecondAndLosesNoPage)
{
    using namespace std::chrono_literals;
    QTemporaryDir data;
    const fs::path file = fs::path(data.path().toStdString()) / "pages.txt";
    std::chrono::steady_clock::time_point now{};
    ReadPages pages(file, [&now] { return now; });

    struct Step {
        std::chrono::milliseconds after; // since the step before
        bool outstanding;                // after the page's save
    };
    const Step steps[] = {{0ms, false},  {25ms, true},    {25ms, true},
                          {900ms, true}, {50ms, false},   {999ms, true},
                          {1ms, false},  {5000ms, false}, {10ms, true}};
    std::set<PageKey> marked;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        now += steps[i].after;
        const PageKey page{i, i};
        ASSERT_TRUE(pages.mark(page));
        marked.insert(page);
        pages.save();
        EXPECT_EQ(pages.outstanding(), steps[i].outstanding);
    }
    // Nothing new: a save writes nothing and leaves nothing outstanding.
    pages.flush();
    EXPECT_FALSE(pages.outstanding());
    pages.save();
    EXPECT_FALSE(pages.outstanding());
    pages.finish();
    EXPECT_EQ(readGameFile(data.path(), "pages.txt"), ReadPages::format(marked));
}

// Pages left outstanding when skipping stops are written by the timer once the second
// has passed, without another save.
TEST(ReadPagesFile, OutstandingPagesAreWrittenWhenTheSecondHasPassed)
{
    QTemporaryDir data;
    const fs::path file = fs::path(data.path().toStdString()) / "pages.txt";
    // A clock that stands still: the second save is within the second, whatever the
    // machine's speed; the timer runs on real time.
    ReadPages pages(file, [] { return std::chrono::steady_clock::time_point{}; });
    pages.mark({1, 1});
    pages.save();
    pages.mark({2, 2});
    pages.save();
    ASSERT_TRUE(pages.outstanding());
    EXPECT_TRUE(QTest::qWaitFor([&pages] { return !pages.outstanding(); }, 10000));
    // finish() waits for the disk; nothing was left for it to write.
    pages.finish();
    EXPECT_EQ(readGameFile(data.path(), "pages.txt"), ReadPages::format({{1, 1}, {2, 2}}));
}

} // namespace
