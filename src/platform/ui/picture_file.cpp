#include "platform/ui/picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include "platform/errors.h"
#include "platform/files/stamped_cache.h"
#include "platform/files/cp932.h"
#include "platform/text.h"

namespace platform::ui {

namespace {

namespace fs = std::filesystem;

QImage decodePicture(const fs::path& path, std::string_view gamePath)
{
    // Read the bytes ourselves: a name stored as raw code page 932 bytes does not survive
    // the trip through a QString file name.
    std::ifstream in(path, std::ios::binary);
    QByteArray bytes;
    if (in) {
        const std::string content{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        bytes = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The content decides the format, whatever the file's extension says.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull()) {
        throw FileAccessError(
            text(QT_TRANSLATE_NOOP("vnplayer", "Cannot load the picture \"%1\" (%2): %3"),
                 {displayGamePath(gamePath), displayPath(path), reader.errorString().toStdString()}));
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The pictures decoded last, newest first. A story shows its backgrounds again and again,
// and every return to the title its pictures; decoding one of the stage's size takes
// milliseconds. A file is known by its path, inode, size and change times, so one replaced
// or rewritten on disk is read anew. The cache holds a few stage-sized pictures at most
// (reading ahead in a story raises the bound, to hold the pictures the next pages will
// show too): memory counts more than the decode of a picture not seen lately.
struct PictureBytes {
    std::size_t operator()(const QImage& picture) const { return std::size_t(picture.sizeInBytes()); }
};
using PictureCache = StampedCache<QImage, PictureBytes>;

PictureCache& pictureCache()
{
    static PictureCache cache(4 * 1024 * 1024);
    return cache;
}

} // namespace

QImage loadPicture(const GameFolder& folder, std::string_view gamePath)
{
    const fs::path path = folder.resolve(gamePath);
    const std::optional<FileStamp> stamp = fileStamp(path);
    if (!stamp)
        return decodePicture(path, gamePath);
    if (std::optional<QImage> known = pictureCache().find(path, *stamp))
        return *known;
    QImage picture = decodePicture(path, gamePath);
    pictureCache().add(path, *stamp, picture);
    return picture;
}

// The stamp is taken before the bytes are read: a file rewritten meanwhile is kept under
// its older stamp, which loadPicture's own stat then no longer matches.
bool preparePicture(const std::filesystem::path& file)
{
    const std::optional<FileStamp> stamp = fileStamp(file);
    if (!stamp)
        return false;
    if (pictureCache().find(file, *stamp))
        return true;
    QImage picture;
    try {
        picture = decodePicture(file, file.string());
    } catch (const GameError&) {
        return false;
    }
    pictureCache().add(file, *stamp, picture);
    return std::size_t(picture.sizeInBytes()) <= pictureCache().maxBytes();
}

std::size_t keptPictureLimit()
{
    return pictureCache().maxBytes();
}

void setKeptPictureLimit(std::size_t bytes)
{
    pictureCache().setMaxBytes(bytes);
}

std::size_t keptPictureBytes()
{
    return pictureCache().bytes();
}

} // namespace platform::ui
