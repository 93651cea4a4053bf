#include "platform/ui/picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <fstream>
#include <iterator>

#include "platform/errors.h"
#include "platform/files/cp932.h"
#include "platform/text.h"

namespace platform::ui {

QImage loadPicture(const GameFolder& folder, std::string_view gamePath)
{
    const std::filesystem::path path = folder.resolve(gamePath);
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

} // namespace platform::ui
