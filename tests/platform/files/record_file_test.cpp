/*
 * Tests RecordReader and RecordWriter, which read and write the comma- and line-separated value
 * files of a game folder through a GameFolder that finds backslash paths whatever their letter
 * case. The writer collects its bytes in memory through writeNumber, printNumber, writeBool and
 * writeText. commit then puts those bytes on disk, replaces an existing entry of any letter case,
 * and leaves the folder unchanged if it fails. The reader splits the file into fields one read at
 * a time and counts the values, so its errors name the file and the value's number. Reading past
 * the last field throws EndOfFileError.
 */
#include "platform/files/record_file.h"

#include "platform/errors.h"
#include "platform/files/file_fixture.h"
#include "platform/files/game_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::EndOfFileError;
using platform::FileAccessError;
using platform::FileNotFoundError;
using platform::GameFolder;
using platform::RecordReader;
using platform::RecordWriter;
using platform::ValueError;

namespace {

// Bounds wide enough that every number in the read tables fits, except 9999999, which is meant to
// overflow.
constexpr std::int64_t anyMin = -1000000;
constexpr std::int64_t anyMax = 1000000;

// temp is declared before folder, so that temp already exists when folder is built from
// temp.root().
class RecordFileTest : public testing::Test {
protected:
    filetest::TempFolder temp;
    GameFolder folder{temp.root()};

    // Every reader test uses this one path, which is why the expected messages name
    // "\save\record.dat".
    RecordReader readerOf(const std::string& bytes)
    {
        temp.makeFile("save/record.dat", bytes);
        return RecordReader(folder, "\\save\\record.dat");
    }
};

// One row: a name for the trace, the writes to make, and the exact bytes they must produce.
struct WriteCase {
    const char* name;
    std::function<void(RecordWriter&)> write;
    std::string bytes;
};

TEST_F(RecordFileTest, WriterProducesExactBytes)
{
    // writeNumber gives bare digits ("-3"). printNumber gives the printed form, with a sign space
    // and a trailing space (" 1 "). writeBool gives #TRUE# or #FALSE#. writeText gives a quoted
    // string kept byte for byte, commas included. Each value ends with CR LF, and a writer with no
    // writes gives no bytes at all.
    const WriteCase cases[] = {
        {"cgmode",
         [](RecordWriter& w) {
             w.writeNumber(3);
             w.writeBool(false);
             w.writeBool(true);
             w.writeBool(false);
         },
         "3\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n"},
        {"state",
         [](RecordWriter& w) {
             w.printNumber(1);
             w.printNumber(0);
             w.printNumber(1);
         },
         " 1 \r\n 0 \r\n 1 \r\n"},
        {"negative",
         [](RecordWriter& w) {
             w.writeNumber(-3);
             w.printNumber(-5);
         },
         "-3\r\n-5 \r\n"},
        {"text",
         [](RecordWriter& w) {
             w.writeText("a, b");
             w.writeText("");
             w.writeText("\x95\x5C");
         },
         "\"a, b\"\r\n\"\"\r\n\"\x95\x5C\"\r\n"},
        {"nothing", [](RecordWriter&) {}, ""},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only bytes() is checked here; nothing is committed, so no save folder has to exist.
        RecordWriter writer(folder, "\\save\\out.dat");
        c.write(writer);
        EXPECT_EQ(writer.bytes(), c.bytes);
    }
}

TEST_F(RecordFileTest, CommitWritesTheFileAndReadsBack)
{
    // commit needs the target folder; FailedCommitKeepsTheFolderAsItWas covers a missing one.
    temp.makeFolder("save");
    RecordWriter writer(folder, "\\save\\cgmode.dat");
    writer.writeNumber(3);
    writer.writeBool(false);
    writer.writeBool(true);
    writer.printNumber(-7);
    writer.writeText("\x95\x5C, \x83\x5C");
    writer.commit();
    EXPECT_EQ(temp.readFile("save/cgmode.dat"), writer.bytes());

    // The upper-case path still finds the lower-case file that commit wrote.
    RecordReader reader(folder, "\\SAVE\\CGMODE.DAT");
    EXPECT_EQ(reader.readNumber(0, 255), 3);
    EXPECT_FALSE(reader.readBool());
    EXPECT_TRUE(reader.readBool());
    // "-7 " from printNumber reads back with the same field splitting as the bare form from
    // writeNumber.
    EXPECT_EQ(reader.readNumber(-32768, 32767), -7);
    // The quoted text with a comma inside reads back as a single field.
    EXPECT_EQ(reader.readText(), "\x95\x5C, \x83\x5C");
    EXPECT_TRUE(reader.atEnd());
}

TEST_F(RecordFileTest, CommitReplacesTheExistingEntryWhateverItsCase)
{
    // The existing entry differs from the written path only in letter case, so commit must replace
    // it under its own name and must not add a second file.
    temp.makeFile("Save/State.DAT", "old");
    RecordWriter writer(folder, "\\save\\state.dat");
    writer.printNumber(1);
    writer.commit();
    EXPECT_EQ(temp.names("Save"), std::vector<std::string>{"State.DAT"});
    EXPECT_EQ(temp.readFile("Save/State.DAT"), " 1 \r\n");
}

// One read: 'N' a number, 'T' a text, 'B' a Boolean ("true" or "false"), with the value
// expected as text.
struct Read {
    char kind;
    std::string value;
};

// A file's bytes and the reads that must take the reader exactly to its end, each giving the
// expected text.
struct ReadCase {
    std::string bytes;
    std::vector<Read> reads;
};

// Makes one read and turns its result into text for comparison. Numbers are read within anyMin to
// anyMax, and any kind other than N or B reads text.
std::string performRead(RecordReader& reader, char kind)
{
    switch (kind) {
    case 'N':
        return std::to_string(reader.readNumber(anyMin, anyMax));
    case 'B':
        return reader.readBool() ? "true" : "false";
    default:
        return reader.readText();
    }
}

TEST_F(RecordFileTest, ReaderSplitsFieldsAsSequentialInputDoes)
{
    // Numbers end at a comma, a line break, or spaces and tabs, so "1 2\t3 , 4" gives four
    // numbers. Unquoted text keeps its inner spaces and loses the outer ones. Blank lines are
    // skipped, but an empty field between two commas is a value of its own. Quoted text may hold
    // commas and line breaks. Anything after the closing quote, up to the next comma, is dropped.
    // An unclosed quote runs to the end of the file.
    const ReadCase cases[] = {
        {" 1 \r\n 0 \r\n 1 \r\n", {{'N', "1"}, {'N', "0"}, {'N', "1"}}},
        {"1,2", {{'N', "1"}, {'N', "2"}}},
        {"4\r\n0\r\n", {{'N', "4"}, {'N', "0"}}},
        {"1 2\t3 , 4", {{'N', "1"}, {'N', "2"}, {'N', "3"}, {'N', "4"}}},
        {"\r\n\r\n  7\n\r8\r", {{'N', "7"}, {'N', "8"}}},
        {"-5 ,+6", {{'N', "-5"}, {'N', "6"}}},
        {"\"a, b \",c\r\n", {{'T', "a, b "}, {'T', "c"}}},
        {"  plain text  ,next\r\n", {{'T', "plain text"}, {'T', "next"}}},
        {"\"q\"junk,after", {{'T', "q"}, {'T', "after"}}},
        {"a,,b", {{'T', "a"}, {'T', ""}, {'T', "b"}}},
        {"\"\"\r\n\"x\"", {{'T', ""}, {'T', "x"}}},
        {"\"two\r\nlines\"", {{'T', "two\r\nlines"}}},
        {"\"open", {{'T', "open"}}},
        {"\x95\x5C,\x83\x5C\r\n", {{'T', "\x95\x5C"}, {'T', "\x83\x5C"}}},
        {"#TRUE#\r\n#FALSE#\r\n", {{'B', "true"}, {'B', "false"}}},
        {" #TRUE# ,#FALSE#", {{'B', "true"}, {'B', "false"}}},
        {"3\r\n#FALSE#\r\n#TRUE#\r\n", {{'N', "3"}, {'B', "false"}, {'B', "true"}}},
        {"12\r\nname\r\n", {{'N', "12"}, {'T', "name"}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        RecordReader reader = readerOf(c.bytes);
        // The reader is not at its end before the first read, even when blank lines come before
        // the first value.
        EXPECT_FALSE(reader.atEnd());
        for (const Read& read : c.reads)
            EXPECT_EQ(performRead(reader, read.kind), read.value);
        // Trailing line breaks or blank lines do not count as a value, so the end is reached right
        // after the last listed read.
        EXPECT_TRUE(reader.atEnd());
    }
}

// A file, the kinds of reads to make on it, and the exact message the last read must throw.
struct BadReadCase {
    std::string bytes;
    std::string reads; // kinds of the reads; the last one must fail
    std::string message;
};

TEST_F(RecordFileTest, BadValuesNameTheFileAndPosition)
{
    const std::string file = "\"\\save\\record.dat\"";
    // The value number counts every read so far, so "1,2x" fails as value 2. A quoted "7" is not a
    // number, and the message shows its quotes. Booleans must be written in upper case, and a
    // number is not accepted as one.
    const BadReadCase cases[] = {
        {"abc", "N", file + ", value 1: expected a whole number from -1000000 to 1000000, "
                            "found \"abc\""},
        {"1,2x", "NN", file + ", value 2: expected a whole number from -1000000 to 1000000, "
                              "found \"2x\""},
        {"1.5", "N", file + ", value 1: expected a whole number from -1000000 to 1000000, "
                            "found \"1.5\""},
        {"\"7\"", "N", file + ", value 1: expected a whole number from -1000000 to 1000000, "
                              "found \"\"7\"\""},
        {"1\r\n9999999", "NN",
         file + ", value 2: the number \"9999999\" is outside the range -1000000 to 1000000"},
        {"3\r\nyes", "NB", file + ", value 2: expected #TRUE# or #FALSE#, found \"yes\""},
        {"#true#", "B", file + ", value 1: expected #TRUE# or #FALSE#, found \"#true#\""},
        {"1", "B", file + ", value 1: expected #TRUE# or #FALSE#, found \"1\""},
    };
    for (const BadReadCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        RecordReader reader = readerOf(c.bytes);
        // All reads except the last must succeed; their results are not compared here.
        for (std::size_t i = 0; i + 1 < c.reads.size(); ++i)
            performRead(reader, c.reads[i]);
        EXPECT_EQ(filetest::messageOf<ValueError>([&] { performRead(reader, c.reads.back()); }),
                  c.message);
    }
}

TEST_F(RecordFileTest, ReadingPastTheLastValueIsEndOfFile)
{
    // A file of only blanks holds no values at all. Otherwise the message gives the value asked
    // for and the last value read. In the fourth row, the blank line after b is not a third value.
    const BadReadCase cases[] = {
        {"", "N", "the file holds no values"},
        {"  \r\n \t\r\n", "T", "the file holds no values"},
        {" 1 \r\n 0 \r\n", "NNN", "value 3 was asked for, but the file ends after value 2"},
        {"\"a\",b\r\n\r\n", "TTT", "value 3 was asked for, but the file ends after value 2"},
        {"#TRUE#", "BB", "value 2 was asked for, but the file ends after value 1"},
    };
    for (const BadReadCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        RecordReader reader = readerOf(c.bytes);
        for (std::size_t i = 0; i + 1 < c.reads.size(); ++i)
            performRead(reader, c.reads[i]);
        const std::string message = filetest::messageOf<EndOfFileError>(
            [&] { performRead(reader, c.reads.back()); });
        // Every end-of-file message starts with a fixed phrase and the quoted game path, so each
        // row checks only the part after it.
        EXPECT_EQ(message.rfind("Input past end of file \"\\save\\record.dat\": ", 0), 0u)
            << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST_F(RecordFileTest, MissingOrUnreadableFilesAreReported)
{
    // save/slot is a folder, so opening it as a record is an access error, not a missing file.
    temp.makeFolder("save/slot");
    const std::string missing = filetest::messageOf<FileNotFoundError>(
        [&] { RecordReader(folder, "\\save\\cgmode.dat"); });
    EXPECT_NE(missing.find("\"\\save\\cgmode.dat\""), std::string::npos) << missing;

    const std::string unreadable = filetest::messageOf<FileAccessError>(
        [&] { RecordReader(folder, "\\save\\slot"); });
    // The message gives the game path, the real path on disk and the system's reason.
    EXPECT_EQ(unreadable, "Cannot read \"\\save\\slot\" (" + temp.at("save/slot").string()
                              + "): Is a directory");
}

TEST_F(RecordFileTest, FailedCommitKeepsTheFolderAsItWas)
{
    // A folder with content stands where the file would go. The failed commit must neither remove
    // it nor leave a temporary file beside it.
    temp.makeFile("save/slot/inner", "keep");
    RecordWriter intoFolder(folder, "\\save\\SLOT");
    intoFolder.printNumber(1);
    const std::string message =
        filetest::messageOf<FileAccessError>([&] { intoFolder.commit(); });
    EXPECT_EQ(message.rfind("Cannot write \"\\save\\SLOT\" (", 0), 0u) << message;
    EXPECT_EQ(temp.names("save"), std::vector<std::string>{"slot"});
    EXPECT_EQ(temp.readFile("save/slot/inner"), "keep");

    // A missing parent folder is reported as not found, unlike the case above where the target
    // itself is a folder.
    RecordWriter noFolder(folder, "\\nosuch\\state.dat");
    noFolder.printNumber(1);
    EXPECT_THROW(noFolder.commit(), FileNotFoundError);
}

} // namespace
