/*
 * Checks how GameFolder maps a game path, written with backslashes and code page 932 bytes, to the
 * entry actually on disk in a TempFolder. resolve() matches each component against a folder's
 * entries after decoding, case folding and normalization. It reports the component it could not
 * match and the folder it searched. resolveForWrite() matches the folders the same way but accepts
 * a final name that does not exist yet.
 */
#include "platform/files/game_folder.h"

#include "platform/errors.h"
#include "platform/files/file_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using platform::FileAccessError;
using platform::FileNotFoundError;
using platform::GameFolder;

namespace {

// Names as the tests write them: raw code page 932 bytes and UTF-8.
const std::string hyoCp932 = "\x95\x5C";          // 表, trail byte 0x5C
const std::string soCp932 = "\x83\x5C";           // ソ, trail byte 0x5C
const std::string daijiCp932 = "\x91\xE8\x8E\x9A"; // 題字
const std::string gaCp932 = "\x82\xAA";           // が
// The same three names spelled in UTF-8, so a test can store either encoding on disk and look it
// up by the code page 932 spelling.
const std::string hyoUtf8 = "\xE8\xA1\xA8";
const std::string soUtf8 = "\xE3\x82\xBD";
const std::string daijiUtf8 = "\xE9\xA1\x8C\xE5\xAD\x97";

struct ResolveCase {
    std::string gamePath;
    std::string expected; // relative to the game folder, as on disk
};

class GameFolderTest : public testing::Test {
protected:
    filetest::TempFolder temp;
    // Declared after temp, so the temporary folder already exists when GameFolder is built on its
    // root.
    GameFolder folder{temp.root()};

    void expectResolves(const ResolveCase& c)
    {
        SCOPED_TRACE(testing::PrintToString(c.gamePath));
        // Compares against the exact on-disk spelling joined to the root, so a result that matched
        // the wrong case variant fails.
        EXPECT_EQ(folder.resolve(c.gamePath), temp.at(c.expected));
    }
};

TEST_F(GameFolderTest, MatchesComponentsWithoutRegardToCaseOrSeparator)
{
    temp.makeFile("data/007.jpg");
    temp.makeFile("midi/03.mid");
    temp.makeFile("datafile");
    // Either kind of separator, repeated separators, "." components and a trailing separator are
    // all ignored; "datafile" shows that "data" is not matched by prefix.
    const ResolveCase cases[] = {
        {"\\data\\007.jpg", "data/007.jpg"},
        {"\\DATA\\007.JPG", "data/007.jpg"},
        {"/Data/007.Jpg", "data/007.jpg"},
        {"data\\\\.\\007.jpg", "data/007.jpg"},
        {"\\\\data/007.jpg\\", "data/007.jpg"},
        {"midi\\03.mid", "midi/03.mid"},
        {"datafile", "datafile"},
        {"\\DATA", "data"},
    };
    for (const ResolveCase& c : cases)
        expectResolves(c);
}

TEST_F(GameFolderTest, EmptyPathIsTheGameFolder)
{
    EXPECT_EQ(folder.resolve(""), temp.root());
    EXPECT_EQ(folder.resolve("\\"), temp.root());
    EXPECT_EQ(folder.root(), temp.root());
}

TEST_F(GameFolderTest, FindsJapaneseNamesStoredAsUtf8OrAsCp932)
{
    temp.makeFile("Data/" + daijiUtf8 + ".jpg");
    temp.makeFile("Data/" + hyoCp932 + ".jpg");
    temp.makeFile(hyoUtf8 + "/" + soUtf8 + ".txt");
    temp.makeFile(soCp932 + "/" + hyoCp932 + "/a.txt");
    // The 0x5C trail byte inside hyoCp932 and soCp932 must not split the component, and case
    // folding applies after decoding, as ".JPG" and "A.TXT" show.
    const ResolveCase cases[] = {
        {"\\Data\\" + daijiCp932 + ".jpg", "Data/" + daijiUtf8 + ".jpg"},
        {"\\data\\" + hyoCp932 + ".JPG", "Data/" + hyoCp932 + ".jpg"},
        {"\\" + hyoCp932 + "\\" + soCp932 + ".txt", hyoUtf8 + "/" + soUtf8 + ".txt"},
        {soCp932 + "\\" + hyoCp932 + "\\A.TXT", soCp932 + "/" + hyoCp932 + "/a.txt"},
    };
    for (const ResolveCase& c : cases)
        expectResolves(c);
}

TEST_F(GameFolderTest, MatchesDecomposedNamesOnDisk)
{
    const std::string kaPlusVoicedMark = "\xE3\x81\x8B\xE3\x82\x99"; // か + U+3099
    temp.makeFile(kaPlusVoicedMark + ".txt");
    // gaCp932 decodes to one composed character while the disk holds two code points, so names are
    // compared after normalization.
    expectResolves({gaCp932 + ".txt", kaPlusVoicedMark + ".txt"});
}

TEST_F(GameFolderTest, FoldsCaseBeyondAscii)
{
    temp.makeFile("\xEF\xBD\x84" "ata/x");            // ｄata (full-width small d)
    temp.makeFile("\xD0\xB5.txt");                    // е (Cyrillic small)
    expectResolves({"\x82\x63" "ata\\x", "\xEF\xBD\x84" "ata/x"}); // Ｄata
    expectResolves({"\x84\x45.txt", "\xD0\xB5.txt"}); // Е (Cyrillic capital)
}

TEST_F(GameFolderTest, PrefersTheExactSpellingAmongNamesThatFoldAlike)
{
    temp.makeFile("a.txt");
    temp.makeFile("A.txt");
    const ResolveCase cases[] = {
        {"a.txt", "a.txt"},
        {"A.txt", "A.txt"},
        {"a.TXT", "A.txt"}, // no exact match: the first in byte order
    };
    for (const ResolveCase& c : cases)
        expectResolves(c);
}

TEST_F(GameFolderTest, FindsEntriesMadeAfterTheFolderWasRead)
{
    temp.makeFile("data/a.jpg");
    expectResolves({"\\data\\a.jpg", "data/a.jpg"});
    temp.makeFile("data/b.jpg");
    temp.makeFile("new/c.jpg");
    // The first lookup read data before b.jpg and new existed, so a miss must look at the folder
    // again rather than trust what it read earlier.
    expectResolves({"\\data\\b.jpg", "data/b.jpg"});
    expectResolves({"\\new\\c.jpg", "new/c.jpg"});
}

TEST_F(GameFolderTest, FollowsAnEntryRenamedAfterTheFolderWasRead)
{
    temp.makeFile("data/save.dat");
    expectResolves({"\\data\\save.dat", "data/save.dat"});
    // The kept name no longer exists; the same key now belongs to another spelling.
    std::filesystem::rename(temp.at("data/save.dat"), temp.at("data/SAVE.DAT"));
    expectResolves({"\\data\\save.dat", "data/SAVE.DAT"});
    std::filesystem::rename(temp.at("data"), temp.at("Data"));
    expectResolves({"\\data\\save.dat", "Data/SAVE.DAT"});
}

struct MissingCase {
    std::string gamePath;
    std::string detail; // must appear in the message besides the game path
};

TEST_F(GameFolderTest, MissingEntriesNameTheGamePathAndTheFolderSearched)
{
    temp.makeFile("data/007.jpg");
    temp.makeFile("datafile");
    const std::string root = temp.root().string();
    // Each detail names the component that failed and where it was sought; ".." is looked for as a
    // literal name rather than climbing to the parent, and a code page 932 component is shown in
    // UTF-8.
    const MissingCase cases[] = {
        {"\\data\\008.jpg", "looked for \"008.jpg\" in " + root + "/data)"},
        {"\\nosuch\\007.jpg", "looked for \"nosuch\" in " + root + ")"},
        {"\\datafile\\x.jpg", root + "/datafile is not a folder"},
        {"\\data\\..\\datafile", "looked for \"..\" in " + root + "/data)"},
        {"\\data\\" + hyoCp932 + ".jpg", "looked for \"" + hyoUtf8 + ".jpg\""},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.gamePath);
        const std::string message =
            filetest::messageOf<FileNotFoundError>([&] { folder.resolve(c.gamePath); });
        EXPECT_NE(message.find(c.detail), std::string::npos) << message;
        // rfind from position 0 can only match at the start, so this checks that the message
        // begins with the quoted game path.
        EXPECT_EQ(message.rfind("File not found: \"\\", 0), 0u) << message;
    }
    EXPECT_EQ(filetest::messageOf<FileNotFoundError>([&] { folder.resolve("\\data\\008.jpg"); }),
              "File not found: \"\\data\\008.jpg\" (looked for \"008.jpg\" in " + root
                  + "/data)");
}

TEST_F(GameFolderTest, MissingGameFolderIsReported)
{
    GameFolder gone(temp.root() / "gone");
    // Even the empty path throws, so resolving the root checks that the root exists.
    EXPECT_THROW(gone.resolve("a.txt"), FileNotFoundError);
    EXPECT_THROW(gone.resolve(""), FileNotFoundError);
}

TEST_F(GameFolderTest, WritePathsReuseMatchingEntriesOrTakeTheNameAsGiven)
{
    temp.makeFile("save/cgmode.dat");
    // Folders match as in resolve, an existing final entry is reused in its disk spelling, and a
    // new final name is taken as given, converted from code page 932 to UTF-8.
    const ResolveCase cases[] = {
        {"\\SAVE\\CGMODE.DAT", "save/cgmode.dat"},
        {"\\Save\\state.dat", "save/state.dat"},
        {"\\save\\" + daijiCp932 + ".dat", "save/" + daijiUtf8 + ".dat"},
        {"new.dat", "new.dat"},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.gamePath);
        EXPECT_EQ(folder.resolveForWrite(c.gamePath), temp.at(c.expected));
    }
}

TEST_F(GameFolderTest, WritePathsNeedAnExistingFolderAndAName)
{
    temp.makeFile("datafile");
    const std::string message = filetest::messageOf<FileNotFoundError>(
        [&] { folder.resolveForWrite("\\nosuch\\a.dat"); });
    EXPECT_NE(message.find("\"\\nosuch\\a.dat\""), std::string::npos) << message;
    EXPECT_THROW(folder.resolveForWrite("\\datafile\\a.dat"), FileNotFoundError);
    // A path with no name at all raises a different error than a missing folder does.
    EXPECT_THROW(folder.resolveForWrite("\\"), FileAccessError);
}

} // namespace
