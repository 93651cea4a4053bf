#pragma once

#include <QBuffer>
#include <QImage>

#include "support/scenario_window.h"

// Fixture pictures whose every pixel tells where it came from: the source column and row,
// and which picture (tag, modulo 16) it belongs to. They are stored losslessly (PNG bytes) under the
// story pictures' .jpg names; the player decides the format from the content.
struct SourcePixel {
    int x;
    int y;
    int tag;
    bool operator==(const SourcePixel&) const = default;
};

inline QRgb encodePixel(int x, int y, int tag)
{
    return qRgb(x % 256, (x / 256) + 4 * (y / 256) + 16 * (tag % 16), y % 256);
}

inline SourcePixel decodePixel(QRgb pixel)
{
    const int g = qGreen(pixel);
    return {qRed(pixel) + 256 * (g % 4), qBlue(pixel) + 256 * ((g / 4) % 4), g / 16};
}

inline QImage taggedPicture(int tag)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixel(x, y, encodePixel(x, y, tag));
    return picture;
}

inline std::string pngBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Writes story picture n (its tag is n) under \data\ with the three-digit name.
inline void writeStoryPicture(const QString& folder, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "data/%03d.jpg", n);
    writeGameFile(folder, name, pngBytes(taggedPicture(n)));
}

inline std::string cgRecords(int count, std::initializer_list<int> seen)
{
    std::string bytes = std::to_string(count) + "\r\n";
    for (int i = 1; i <= count; ++i) {
        const bool on = std::find(seen.begin(), seen.end(), i) != seen.end();
        bytes += on ? "#TRUE#\r\n" : "#FALSE#\r\n";
    }
    return bytes;
}
