#include "platform/ui/picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <sys/stat.h>

#include "platform/errors.h"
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
// or rewritten on disk is read anew. The cache holds about a dozen stage-sized pictures at
// most: the few shown last and those the story's next pages will show, decoded ahead of
// them; memory counts more than the decode of a picture not seen lately.
class PictureCache {
public:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp stampOf(const struct stat& status)
    {
        const auto ns = [](const timespec& t) {
            return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
        };
        return {status.st_dev, status.st_ino, status.st_size, ns(status.st_mtim),
                ns(status.st_ctim)};
    }

    static constexpr qsizetype maxBytes = 16 * 1024 * 1024;

    std::optional<QImage> find(const fs::path& path, const Stamp& stamp)
    {
        const std::lock_guard lock(mutex);
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (entry->path == path && entry->stamp == stamp) {
                entries.splice(entries.begin(), entries, entry);
                return entries.front().picture;
            }
        }
        return std::nullopt;
    }

    void add(const fs::path& path, const Stamp& stamp, const QImage& picture)
    {
        if (picture.sizeInBytes() > maxBytes)
            return;
        const std::lock_guard lock(mutex);
        std::erase_if(entries, [&](const Entry& entry) { return entry.path == path; });
        entries.push_front({path, stamp, picture});
        qsizetype bytes = 0;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            bytes += entry->picture.sizeInBytes();
            if (bytes > maxBytes) {
                entries.erase(entry, entries.end());
                break;
            }
        }
    }

    qsizetype bytes()
    {
        const std::lock_guard lock(mutex);
        qsizetype total = 0;
        for (const Entry& entry : entries)
            total += entry.picture.sizeInBytes();
        return total;
    }

private:
    struct Entry {
        fs::path path;
        Stamp stamp;
        QImage picture;
    };
    std::mutex mutex;
    std::list<Entry> entries;
};

PictureCache& pictureCache()
{
    static PictureCache cache;
    return cache;
}

} // namespace

QImage loadPicture(const GameFolder& folder, std::string_view gamePath)
{
    const fs::path path = folder.resolve(gamePath);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return decodePicture(path, gamePath);
    const PictureCache::Stamp stamp = PictureCache::stampOf(status);
    if (std::optional<QImage> known = pictureCache().find(path, stamp))
        return *known;
    QImage picture = decodePicture(path, gamePath);
    pictureCache().add(path, stamp, picture);
    return picture;
}

// The stamp is taken before the bytes are read: a file rewritten meanwhile is kept under
// its older stamp, which loadPicture's own stat then no longer matches.
bool preparePicture(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const PictureCache::Stamp stamp = PictureCache::stampOf(status);
    if (pictureCache().find(file, stamp))
        return true;
    QImage picture;
    try {
        picture = decodePicture(file, file.string());
    } catch (const GameError&) {
        return false;
    }
    pictureCache().add(file, stamp, picture);
    return picture.sizeInBytes() <= PictureCache::maxBytes;
}

qsizetype keptPictureLimit()
{
    return PictureCache::maxBytes;
}

qsizetype keptPictureBytes()
{
    return pictureCache().bytes();
}

} // namespace platform::ui
