#include "platform/files/write_behind.h"

#include "platform/errors.h"
#include "platform/files/file_fixture.h"
#include "platform/files/game_folder.h"
#include "platform/files/record_file.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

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
