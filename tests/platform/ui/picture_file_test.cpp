#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/files/game_folder.h"
#include "platform/ui/picture_file.h"
#include "stage/stage_fixture.h"
#include "support/game_files.h"

// Pictures are decoded once while their file stays as it is, and read anew when it changes.

namespace {

std::string pngOf(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return pngBytes(picture);
}

TEST(PictureFile, AnUnchangedFileIsDecodedOnceAndAChangedOneAnew)
{
    QTemporaryDir dir;
    writeGameFile(dir.path(), "data/bg.jpg", pngOf(64, 48, 0xFFC03030));
    const platform::GameFolder folder(dir.path().toStdString());

    QImage first = platform::ui::loadPicture(folder, "data\\bg.jpg");
    const QImage again = platform::ui::loadPicture(folder, "data\\bg.jpg");
    EXPECT_EQ(again.cacheKey(), first.cacheKey()) << "decoded a second time";
    EXPECT_EQ(again.format(), QImage::Format_RGB32);

    // Drawing on a picture handed out leaves the kept one as the file has it.
    first.fill(0xFF000000);
    EXPECT_EQ(platform::ui::loadPicture(folder, "data\\bg.jpg").pixel(0, 0), 0xFFC03030u);

    // The same size and name, new content: read anew.
    writeGameFile(dir.path(), "data/bg.jpg", pngOf(64, 48, 0xFF30C030));
    EXPECT_EQ(platform::ui::loadPicture(folder, "data\\bg.jpg").pixel(0, 0), 0xFF30C030u);

    // A file that no longer decodes, or is gone, is reported as such, not served from memory.
    writeGameFile(dir.path(), "data/bg.jpg", "\xFF\xD8\xFF not a picture");
    EXPECT_THROW(platform::ui::loadPicture(folder, "data\\bg.jpg"), platform::FileAccessError);
    std::filesystem::remove(dir.path().toStdString() + "/data/bg.jpg");
    EXPECT_THROW(platform::ui::loadPicture(folder, "data\\bg.jpg"), platform::FileNotFoundError);
}

TEST(PictureFile, OnlyAFewStageSizedPicturesAreKept)
{
    QTemporaryDir dir;
    // As many stage-sized pictures (1.2 MB each) as the bound holds, and two more.
    const int kept = int(platform::ui::keptPictureLimit() / (640 * 480 * 4));
    const int count = kept + 2;
    for (int i = 0; i < count; ++i)
        writeGameFile(dir.path(), "data/" + std::to_string(i) + ".jpg", pngOf(640, 480, 0xFF000000u + i));
    const platform::GameFolder folder(dir.path().toStdString());
    std::vector<qint64> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(platform::ui::loadPicture(folder, "data\\" + std::to_string(i) + ".jpg").cacheKey());
    // The newest are kept; the two before them were let go.
    for (int i = count - 1; i >= 0; --i) {
        const qint64 key = platform::ui::loadPicture(folder, "data\\" + std::to_string(i) + ".jpg").cacheKey();
        EXPECT_EQ(key == keys[i], i >= 2) << "picture " << i;
    }
    EXPECT_LE(platform::ui::keptPictureBytes(), platform::ui::keptPictureLimit());
}

} // namespace
