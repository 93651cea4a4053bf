#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "script/scenario_file.h"
#include "support/game_files.h"

namespace {

namespace fs = std::filesystem;

// Writes the scenario and dates it back, as a file left alone for a while.
void writeSettled(const QString& folder, const std::string& bytes, int minutesAgo)
{
    writeGameFile(folder, "datafile", bytes);
    fs::last_write_time(folder.toStdString() + "/datafile",
                        fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

TEST(ScenarioFile, ReopeningAnUnchangedFileKeepsItsIndexAndAChangedOneIsReadAgain)
{
    QTemporaryDir dir;
    const platform::GameFolder folder(dir.path().toStdString());
    ScenarioFile file;

    writeSettled(dir.path(), "a\r\n.*L\r\nfirst\r\n", 10);
    file.open(folder, "datafile");
    file.close();
    file.open(folder, "datafile");
    ASSERT_TRUE(file.seekAfterCommand("*L"));
    EXPECT_EQ(file.readLine(), "first");

    // The same size, changed later: the new bytes count.
    writeSettled(dir.path(), "b\r\n.*L\r\nnewer\r\n", 5);
    file.open(folder, "datafile");
    ASSERT_TRUE(file.seekAfterCommand("*L"));
    EXPECT_EQ(file.readLine(), "newer");

    // A file changed just now is always read again.
    writeGameFile(dir.path(), "datafile", "c\r\n.*L\r\nfresh\r\n");
    file.open(folder, "datafile");
    ASSERT_TRUE(file.seekAfterCommand("*L"));
    EXPECT_EQ(file.readLine(), "fresh");
    file.close();
    EXPECT_TRUE(file.atEnd());
    EXPECT_THROW(file.readLine(), platform::EndOfFileError);
}

} // namespace
