#include "platform/files/write_behind.h"

#include "platform/errors.h"
#include "platform/files/file_fixture.h"
#include "platform/files/game_folder.h"
#include "platform/files/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

struct Reports {
    std::mutex lock;
    std::vector<std::string> messages;

    platform::WriteBehind::FailureReport sink()
    {
        return [this](const std::string& message) {
            std::lock_guard guard(lock);
            messages.push_back(message);
        };
    }
};

void writeCount(platform::GameFolder& folder, std::int64_t count)
{
    platform::RecordWriter file(folder, "\\cgmode.dat");
    file.writeNumber(count);
    file.commit();
}

std::int64_t readCount(const platform::GameFolder& folder)
{
    platform::RecordReader file(folder, "\\cgmode.dat");
    return file.readNumber(0, 1000);
}

// Readers see each new content at once, the disk gets the last one, and nothing is left
// waiting or lying about once the writer is done.
TEST(WriteBehindTest, ReadersSeeTheLatestContentAndTheDiskGetsItInOrder)
{
    filetest::TempFolder temp;
    temp.makeFile("CgMode.dat", "0\r\n");
    platform::GameFolder folder(temp.root());
    Reports reports;
    platform::WriteBehind writes(reports.sink());
    folder.setWriteBehind(&writes);

    for (int count = 1; count <= 50; ++count) {
        writeCount(folder, count);
        ASSERT_EQ(readCount(folder), count);
    }
    writes.finish();
    EXPECT_EQ(temp.readFile("CgMode.dat"), "50\r\n");
    EXPECT_EQ(temp.names(), std::vector<std::string>{"CgMode.dat"});
    EXPECT_FALSE(writes.pendingContent(temp.at("CgMode.dat")));
    EXPECT_TRUE(reports.messages.empty());
}

// A record that did not exist yet reads back before it reaches the disk; the writer's end
// puts it there.
TEST(WriteBehindTest, TheEndOfTheWriterCompletesEveryQueuedWrite)
{
    filetest::TempFolder temp;
    platform::GameFolder folder(temp.root());
    Reports reports;
    {
        platform::WriteBehind writes(reports.sink());
        folder.setWriteBehind(&writes);
        writeCount(folder, 7);
        EXPECT_EQ(readCount(folder), 7);
    }
    folder.setWriteBehind(nullptr);
    EXPECT_EQ(temp.readFile("cgmode.dat"), "7\r\n");
    EXPECT_EQ(readCount(folder), 7);
}

// A folder that cannot take the temporary file fails at once, on the caller's thread; a
// rename that fails later is reported and leaves the old state.
TEST(WriteBehindTest, FailuresAreThrownAtOnceOrReportedFromTheWorker)
{
    filetest::TempFolder temp;
    temp.makeFolder("cgmode.dat/inside");
    Reports reports;
    platform::WriteBehind writes(reports.sink());

    const std::string early = filetest::messageOf<platform::FileAccessError>(
        [&] { writes.replace(temp.at("nosuch/save1.dat"), "1", "\\nosuch\\save1.dat"); });
    EXPECT_EQ(early, "Cannot write \"\\nosuch\\save1.dat\" (" + temp.at("nosuch/save1.dat").string()
                         + "): No such file or directory");

    writes.replace(temp.at("cgmode.dat"), "1\r\n", "\\cgmode.dat");
    writes.finish();
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0], "Cannot write \"\\cgmode.dat\" (" + temp.at("cgmode.dat").string()
                                       + "): Is a directory");
    EXPECT_FALSE(writes.pendingContent(temp.at("cgmode.dat")));
    EXPECT_EQ(temp.names(), std::vector<std::string>{"cgmode.dat"});
}

} // namespace

namespace {

// The descriptors this process has open.
int openFiles()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A worker held at its first replacement until the test lets it go, so that the queue
// fills behind it whatever the speed of the machine.
struct HeldWorker {
    std::mutex lock;
    std::condition_variable changed;
    bool holding = true;
    int completed = 0;

    platform::WriteBehind::Completion completion()
    {
        return [this](platform::FileReplacement& replacement) {
            std::unique_lock guard(lock);
            changed.wait(guard, [this] { return !holding; });
            ++completed;
            guard.unlock();
            replacement.complete();
        };
    }
    void release()
    {
        std::lock_guard guard(lock);
        holding = false;
        changed.notify_all();
    }
};

// Page after page rewrites the same record while the disk is busy: the queued replacement
// takes each new content, its older temporary files go at once, and the disk gets the
// last content in at most two writes (the one being flushed and the newest).
TEST(WriteBehindTest, ReplacementsOfOneFileMergeWhileTheWorkerIsBusy)
{
    filetest::TempFolder temp;
    Reports reports;
    HeldWorker held;
    platform::WriteBehind writes(reports.sink(), held.completion());
    const int before = openFiles();
    for (int page = 1; page <= 1000; ++page) {
        writes.replace(temp.at("cgmode.dat"), std::to_string(page) + "\r\n", "\\cgmode.dat");
        ASSERT_LE(openFiles(), before + 2) << "after replacement " << page;
        ASSERT_LE(temp.names().size(), 2u) << "after replacement " << page;
    }
    EXPECT_EQ(writes.pendingContent(temp.at("cgmode.dat")), "1000\r\n");
    held.release();
    writes.finish();
    EXPECT_LE(held.completed, 2);
    EXPECT_EQ(temp.readFile("cgmode.dat"), "1000\r\n");
    EXPECT_EQ(temp.names(), std::vector<std::string>{"cgmode.dat"});
    EXPECT_TRUE(reports.messages.empty());
}

// On a slow disk (each flush held back by a few milliseconds), with a limit of open files
// far below the number of replacements, skipping through thousands of pages that rewrite
// three records, and a burst of more distinct files than the queue holds: no replacement
// fails, the open files stay few, and every file ends with its last content. Run in a
// process of its own, whose limit of open files is lowered.
// Replaces files on a slow disk as skipping does, and says what went wrong, if anything.
std::string replaceThousandsOfTimesOnASlowDisk()
{
    filetest::TempFolder temp;
    const int before = openFiles();
    const rlimit lowered{rlim_t(before + 48), rlim_t(before + 48)};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
        return "the limit of open files cannot be lowered";
    std::atomic<int> mostOpen{0};
    const auto noteOpenFiles = [&mostOpen] {
        int seen = mostOpen.load();
        const int now = openFiles();
        while (now > seen && !mostOpen.compare_exchange_weak(seen, now)) {
        }
    };
    const auto slowFlush = [&noteOpenFiles](platform::FileReplacement& replacement) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        noteOpenFiles();
        replacement.complete();
    };
    Reports reports;
    try {
        platform::WriteBehind writes(reports.sink(), slowFlush);
        const char* records[] = {"state.dat", "cgmode.dat", "read-pages.txt"};
        for (int page = 0; page < 3000; ++page) {
            writes.replace(temp.at(records[page % 3]), std::to_string(page), "");
            if (page % 50 == 0)
                noteOpenFiles();
        }
        for (int n = 0; n < 40; ++n)
            writes.replace(temp.at("file" + std::to_string(n)), std::to_string(n), "");
    } catch (const platform::GameError& error) {
        return std::string("a replacement failed: ") + error.what();
    }
    const int bound = before + int(platform::WriteBehind::queueLimit) + 4;
    if (!reports.messages.empty())
        return "a replacement failed: " + reports.messages.front();
    if (mostOpen > bound)
        return std::to_string(mostOpen.load()) + " files open at once, more than " +
               std::to_string(bound);
    if (temp.readFile("state.dat") != "2997" || temp.readFile("cgmode.dat") != "2998" ||
        temp.readFile("read-pages.txt") != "2999" || temp.readFile("file39") != "39")
        return "a file does not hold its last content";
    if (temp.names().size() != 43)
        return "temporary files were left";
    return "";
}

// On a slow disk (each flush held back by a few milliseconds), with a limit of open files
// far below the number of replacements, skipping through thousands of pages that rewrite
// three records, then a burst of more distinct files than the queue holds: no replacement
// fails, the open files stay few, and every file ends with its last content. Run in a
// process of its own, whose limit of open files is lowered.
TEST(WriteBehindTest, ThousandsOfReplacementsOnASlowDiskStayWithinAFewOpenFiles)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = replaceThousandsOfTimesOnASlowDisk();
            std::fputs(failure.c_str(), stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
