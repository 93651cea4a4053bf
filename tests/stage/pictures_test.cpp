#include <gtest/gtest.h>

#include "platform/files/record_file.h"
#include "stage/stage_fixture.h"

namespace {

TEST(StagePictures, FileNamesHaveThreeDigitsDecidedByTheValue)
{
    // The zeros come from the numeric value: 7 gets two, 10 and 99 get one, 100 and above get
    // none.
    const std::pair<const char*, const char*> names[] = {
        {"7", "\\data\\007.jpg"},   {"10", "\\data\\010.jpg"},   {"99", "\\data\\099.jpg"},
        {"100", "\\data\\100.jpg"}, {"999", "\\data\\999.jpg"},
        // The text follows the zeros unchanged.
        {"007", "\\data\\00007.jpg"},
    };
    for (const auto& [text, name] : names)
        EXPECT_EQ(MainWindow::PictureFileName(text), name) << text;
}

struct RecordCase {
    const char* name;
    int count;
    std::string script;
    std::string expected;
};

TEST(StagePictures, PictureCommandShowsThePictureAndRewritesTheRecords)
{
    // cgRecords gives a count line, then one #TRUE# or #FALSE# line for each picture from 1 to
    // count. Picture 130 above a count of 120 leaves the file unchanged, count 0 leaves only "0",
    // and showing 5 twice still marks one line.
    const RecordCase cases[] = {
        {"a seen picture within the count", 120, ".c 5\r\n", cgRecords(120, {5})},
        {"above the count: the file is unchanged", 120, ".c 130\r\n", cgRecords(120, {})},
        {"the count 0", 0, ".c 5\r\n", "0\r\n"},
        {"the same picture twice", 120, ".c 5\r\n.c 5\r\n", cgRecords(120, {5})},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioWindow w(c.script + "shown\r\n.\r\n");
        writeStoryPicture(w.folder.path(), 5);
        writeStoryPicture(w.folder.path(), 130);
        writeGameFile(w.folder.path(), "cgmode.dat", cgRecords(c.count, {}));
        // The window's count is set to the count written in cgmode.dat.
        w->state.cgCount = static_cast<std::int16_t>(c.count);
        w.newGame();
        ASSERT_FALSE(w.host.programEnded());
        EXPECT_EQ(w.message(), "shown\r\n");
        EXPECT_EQ(readGameFile(w.folder.path(), "cgmode.dat"), c.expected);
        // The case naming 130 shows picture 130; every other case shows picture 5.
        const int n = c.script.find("130") != std::string::npos ? 130 : 5;
        // The seen flag is set even above the count, where the file is left alone.
        EXPECT_TRUE(w->state.cgSeen[n]);
        EXPECT_EQ(w->ui.Picture1->size(), QSize(644, 484));
        const QImage shown = w->ui.Picture1->client()->grab().toImage();
        // The bottom-right pixel must decode to its own position and tag n % 16, 2 for picture
        // 130, so the picture was drawn whole and unshifted.
        EXPECT_EQ(decodePixel(shown.pixel(639, 479)), (SourcePixel{639, 479, n % 16}));
    }
}

// As the player runs: the seen record is flushed on the writer's thread, the gallery's
// reading of it sees the new flag at once, and the disk has it when the window is gone.
TEST(StagePictures, TheSeenRecordWrittenBehindIsReadAtOnceAndReachesTheDisk)
{
    ScenarioWindow w(".c 5\r\n.c 7\r\nshown\r\n.\r\n", true);
    writeStoryPicture(w.folder.path(), 5);
    writeStoryPicture(w.folder.path(), 7);
    writeGameFile(w.folder.path(), "cgmode.dat", cgRecords(120, {}));
    w->state.cgCount = 120;
    w.newGame();
    ASSERT_FALSE(w.host.programEnded());
    // Read while the window still exists, the file already holds the count 120 and, among flags 1
    // to 7, only 5 and 7 set.
    platform::RecordReader records(w->gameFolder(), "\\cgmode.dat");
    EXPECT_EQ(records.readNumber(0, 1000), 120);
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(records.readBool(), n == 5 || n == 7) << n;
    // Destroying the window must leave the full record on disk.
    w.window.reset();
    EXPECT_EQ(readGameFile(w.folder.path(), "cgmode.dat"), cgRecords(120, {5, 7}));
}

TEST(StagePictures, BadPictureCommandsAreTheFileErrorStop)
{
    struct Case {
        const char* command;
        std::string records; // cgmode.dat afterwards
    };
    // 0, 1000, text and a missing number fail with no record written; 2 has no file and 3 is not a
    // picture, yet each is recorded before the failure.
    const Case cases[] = {
        {".c 0", cgRecords(3, {})},
        {".c 1000", cgRecords(3, {})},
        {".c abc", cgRecords(3, {})},
        {".c", cgRecords(3, {})},
        // The record is written before the picture fails to load.
        {".c 2", cgRecords(3, {2})},
        {".c 3", cgRecords(3, {3})},
        {".a 999", cgRecords(3, {})},
        {".a 2", cgRecords(3, {2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ScenarioWindow w(std::string(c.command) + "\r\n");
        // Only 003.jpg exists, and its bytes are not an image, so picture 2 fails as missing and 3
        // as unreadable.
        writeGameFile(w.folder.path(), "cgmode.dat", cgRecords(3, {}));
        writeGameFile(w.folder.path(), "data/003.jpg", "not a picture at all");
        w->state.cgCount = 3;
        w.newGame();
        ASSERT_EQ(w.host.boxes.size(), 1u);
        EXPECT_EQ(w.host.boxes[0].caption, QStringLiteral("ファイルエラー"));
        EXPECT_TRUE(w.host.programEnded());
        EXPECT_EQ(readGameFile(w.folder.path(), "cgmode.dat"), c.records);
    }
}

TEST(StagePictures, MissingAndCorruptPicturesAreNamedInTheError)
{
    for (const char* command : {".c 2", ".c 3"}) {
        ScenarioWindow w(std::string(command) + "\r\n");
        writeGameFile(w.folder.path(), "data/003.jpg", "not a picture at all");
        w.newGame();
        ASSERT_EQ(w.host.boxes.size(), 1u);
        const std::string text = w.host.boxes[0].text.toStdString();
        // command[3] is the digit after ".c ", choosing which file name the message must contain.
        EXPECT_NE(text.find(command[3] == '2' ? "002.jpg" : "003.jpg"), std::string::npos) << text;
    }
}

} // namespace
