// Found by the fuzz_paths fuzzer: the real path GameFolder::resolveForWrite gives for a
// game path whose last name is ".." or holds a NUL byte. The file it gives must be a file
// name in an existing folder of the game: not "..", which names the folder above it, and
// without a NUL byte, at which the system would cut the name short and write elsewhere.
// Refusing such a name with a GameError is as good.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/files/game_folder.h"

namespace fs = std::filesystem;

namespace {

struct WriteCase {
    const char* what;
    std::string gamePath;
};

bool insideFolder(const fs::path& path, const fs::path& root)
{
    const fs::path relative = path.lexically_normal().lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

TEST(GameFolderWrite, TheFileToWriteIsAFileNameInsideTheGame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = fs::path(dir.path().toStdString()).lexically_normal();
    fs::create_directory(root / "data");
    const platform::GameFolder folder(root);

    const WriteCase cases[] = {
        {"the folder above the game", "\\.."},
        {"the game folder from a folder in it", "\\data\\.."},
        {"a NUL byte in the name", std::string("\\save1.dat\0.bak", 15)},
        {"a NUL byte in a name in a folder", std::string("data\\\0x", 7)},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path target;
        try {
            target = folder.resolveForWrite(c.gamePath);
        } catch (const platform::GameError&) {
            continue; // refusing the name is a right answer
        }
        EXPECT_NE(target.filename(), "..") << target;
        EXPECT_EQ(target.native().find('\0'), std::string::npos) << "the path holds a NUL byte";
        EXPECT_TRUE(insideFolder(target, root)) << target;
        EXPECT_TRUE(fs::is_directory(target.parent_path())) << target;
    }
}

} // namespace
