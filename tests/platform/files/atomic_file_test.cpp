/*
 * Checks writeFileAtomically and FileReplacement against a TempFolder: the bytes written, the
 * permissions kept, the error messages, and which entries are left in the folder afterwards. Each
 * test reads the folder back with names() and readFile(), so a stray temporary or a partly
 * replaced target shows up as a failed comparison. The third argument is the path as the game
 * spells it, quoted in error messages.
 */
#include "platform/files/atomic_file.h"

#include "platform/errors.h"
#include "platform/files/file_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

using platform::FileAccessError;
using platform::writeFileAtomically;

namespace {

unsigned permissionsOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Masking with 07777 drops the file-type bits of st_mode and keeps only the permission,
    // setuid, setgid and sticky bits, so an rw-r--r-- file compares equal to 0644.
    return info.st_mode & 07777;
}

TEST(AtomicFileTest, WritesANewFileWithDefaultPermissions)
{
    filetest::TempFolder temp;
    // The explicit length keeps the zero byte and what follows it (14 written characters plus the
    // literal's own closing zero), so the write must handle content as binary, not as a C string.
    const std::string bytes("3\r\n#FALSE#\r\n\0\xFF", 15);
    writeFileAtomically(temp.at("new.dat"), bytes, "\\new.dat");
    EXPECT_EQ(temp.readFile("new.dat"), bytes);
    EXPECT_EQ(permissionsOf(temp.at("new.dat")), 0644u);
    EXPECT_EQ(temp.names(), std::vector<std::string>{"new.dat"});
}

TEST(AtomicFileTest, ReplacesAnOldFileKeepingItsPermissions)
{
    filetest::TempFolder temp;
    // The old content is longer than the new, so a write that only overwrote in place would leave
    // its tail behind.
    temp.makeFile("state.dat", "a much longer old content than the new one");
    std::filesystem::permissions(temp.at("state.dat"), std::filesystem::perms(0600));
    writeFileAtomically(temp.at("state.dat"), " 1 \r\n", "\\state.dat");
    EXPECT_EQ(temp.readFile("state.dat"), " 1 \r\n");
    EXPECT_EQ(permissionsOf(temp.at("state.dat")), 0600u);
    writeFileAtomically(temp.at("state.dat"), "", "\\state.dat");
    EXPECT_EQ(temp.readFile("state.dat"), "");
    EXPECT_EQ(temp.names(), std::vector<std::string>{"state.dat"});
}

struct FailureCase {
    std::string target; // relative to the temporary folder
    std::string reason; // the system's words for the failure
};

TEST(AtomicFileTest, FailuresNameTheFileAndLeaveNothingBehind)
{
    filetest::TempFolder temp;
    temp.makeFile("plain", "keep");
    temp.makeFile("save/slot/inner", "keep too");
    // Each case fails at a different point: the parent folder is missing, the parent is a plain
    // file, and the target is a non-empty folder.
    const FailureCase cases[] = {
        {"nosuch/a.dat", "No such file or directory"},
        {"plain/a.dat", "Not a directory"},
        {"save/slot", "Is a directory"}, // the rename cannot replace a folder
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string message = filetest::messageOf<FileAccessError>(
            [&] { writeFileAtomically(temp.at(c.target), "new", "\\game\\name.dat"); });
        EXPECT_EQ(message, "Cannot write \"\\game\\name.dat\" (" + temp.at(c.target).string()
                               + "): " + c.reason);
    }
    // Only the two entries made above remain, with their contents unchanged, so no temporary
    // survives a failed write.
    EXPECT_EQ(temp.names(), (std::vector<std::string>{"plain", "save"}));
    EXPECT_EQ(temp.names("save"), std::vector<std::string>{"slot"});
    EXPECT_EQ(temp.readFile("plain"), "keep");
    EXPECT_EQ(temp.readFile("save/slot/inner"), "keep too");
}

TEST(AtomicFileTest, MessagesWithoutAGamePathNameTheRealPath)
{
    filetest::TempFolder temp;
    const std::string message = filetest::messageOf<FileAccessError>(
        [&] { writeFileAtomically(temp.at("nosuch/\x95\x5C.dat"), "x", ""); });
    // Without a game path the message drops the quoted part and the parentheses, and the code page
    // 932 name component is shown in its UTF-8 form.
    EXPECT_EQ(message, "Cannot write " + temp.root().string()
                           + "/nosuch/\xE8\xA1\xA8.dat: No such file or directory");
}

// A write killed before its rename leaves ".<name>.XXXXXX" behind. The next completed write
// of the same record removes such leftovers, but not another record's, not a name that only
// looks alike, and not a temporary whose writer is still at work (it holds the lock).
TEST(AtomicFileTest, ACompletedWriteRemovesTheLeftoversOfKilledWrites)
{
    filetest::TempFolder temp;
    for (const char* name : {".state.dat.a1B2c3", ".state.dat.ZZZZZZ", ".cgmode.dat.a1B2c3",
                             ".state.dat.toolong1", "state.dat.a1B2c3", ".state.dat.ab-cd_"})
        temp.makeFile(name, "half a record");
    // Made before the write, so its own temporary is already present while the completed write's
    // cleanup runs.
    platform::FileReplacement inProgress(temp.at("state.dat"), "in progress", "\\state.dat");

    writeFileAtomically(temp.at("state.dat"), " 1 \r\n", "\\state.dat");

    std::vector<std::string> expected = {".cgmode.dat.a1B2c3", ".state.dat.ab-cd_",
                                         ".state.dat.toolong1", "state.dat", "state.dat.a1B2c3"};
    std::vector<std::string> left = temp.names();
    // The in-progress temporary has an unknown six-character suffix, so names of its length (11
    // for ".state.dat." plus 6) are dropped; ".state.dat.ab-cd_" has the same length and is kept
    // by name.
    std::erase_if(left, [](const std::string& name) {
        return name.size() == 17 && name.starts_with(".state.dat.") && name != ".state.dat.ab-cd_";
    });
    EXPECT_EQ(left, expected);
    // Five expected names plus one: exactly the in-progress temporary survived, while both killed
    // leftovers were removed.
    EXPECT_EQ(temp.names().size(), expected.size() + 1) << "the write in progress lost its file";

    inProgress.complete();
    // Completing after the other write still renames its temporary over the target, so the later
    // completion's content wins.
    EXPECT_EQ(temp.readFile("state.dat"), "in progress");
    EXPECT_EQ(temp.names(), expected);
}

// A replacement dropped before it completed leaves the target and the folder as they were.
TEST(AtomicFileTest, AnUncompletedReplacementLeavesNothing)
{
    filetest::TempFolder temp;
    temp.makeFile("save1.dat", " 3 \r\n");
    {
        platform::FileReplacement dropped(temp.at("save1.dat"), " 9 \r\n", "\\save1.dat");
        // While the replacement lives, the folder holds the target and one temporary. Leaving the
        // scope without complete() must remove that temporary.
        EXPECT_EQ(temp.names().size(), 2u);
    }
    EXPECT_EQ(temp.names(), std::vector<std::string>{"save1.dat"});
    EXPECT_EQ(temp.readFile("save1.dat"), " 3 \r\n");
}

} // namespace
