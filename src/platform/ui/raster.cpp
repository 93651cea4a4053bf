#include "platform/ui/raster.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

constexpr QRgb black = 0xFF000000u;

// The source coordinate for each target offset 0 .. targetSize - 1: the offset scaled by
// sourceSize / targetSize, rounded down, measured from sourceStart.
std::vector<int> nearestMap(int sourceStart, int sourceSize, int targetSize)
{
    std::vector<int> map(static_cast<std::size_t>(targetSize));
    for (int t = 0; t < targetSize; ++t) {
        const long long scaled = static_cast<long long>(t) * sourceSize / targetSize;
        map[static_cast<std::size_t>(t)] = sourceStart + static_cast<int>(scaled);
    }
    return map;
}

// One target row from one source row, through the column map (-1 for black).
void copyRow(QRgb* out, const QRgb* in, const int* columnOf, int width, bool block)
{
    if (block) {
        std::copy_n(in + columnOf[0], width, out);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const int sx = columnOf[x];
        out[x] = sx >= 0 ? in[sx] : black;
    }
}

} // namespace

void stretchCopy(QImage& target, const QRect& to, const QImage& source, const QRect& from)
{
    if (to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return;
    const QRect visible = to.intersected(target.rect());
    if (visible.isEmpty())
        return;
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    // The source column of each visible target column, -1 where it lies outside the picture
    // (black), so that a row is one lookup a pixel.
    std::vector<int> columns = nearestMap(from.x(), from.width(), to.width());
    columns.erase(columns.begin(), columns.begin() + (visible.left() - to.x()));
    columns.resize(static_cast<std::size_t>(visible.width()));
    // An unscaled row whose source lies inside the picture is one block copy.
    const bool rowsAreBlocks = from.width() == to.width() && columns.front() >= 0 &&
                               columns.front() + visible.width() <= sourceWidth;
    for (int& column : columns) {
        if (column < 0 || column >= sourceWidth)
            column = -1;
    }
    const std::vector<int> rows = nearestMap(from.y(), from.height(), to.height());
    const int* const columnOf = columns.data();
    const int width = visible.width();
    // A row drawn from the same source row as the one above it (a stretch, or black below
    // the picture) is a copy of that row: one block copy instead of a lookup a pixel.
    const QRgb* above = nullptr;
    int aboveSource = 0;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        int sy = rows[static_cast<std::size_t>(y - to.y())];
        if (sy < 0 || sy >= sourceHeight)
            sy = -1;
        QRgb* const out = reinterpret_cast<QRgb*>(target.scanLine(y)) + visible.left();
        if (above && sy == aboveSource)
            std::copy_n(above, width, out);
        else if (sy < 0)
            std::fill_n(out, width, black);
        else
            copyRow(out, reinterpret_cast<const QRgb*>(source.constScanLine(sy)), columnOf, width,
                    rowsAreBlocks);
        above = out;
        aboveSource = sy;
    }
}

void plainCopy(QImage& target, const QPoint& at, const QImage& source)
{
    stretchCopy(target, QRect(at, source.size()), source, source.rect());
}

void fillBox(QImage& target, const QRect& box, QRgb color)
{
    const QRect visible = box.intersected(target.rect());
    const QRgb* above = nullptr;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        QRgb* const out = reinterpret_cast<QRgb*>(target.scanLine(y)) + visible.left();
        if (above)
            std::copy_n(above, visible.width(), out);
        else
            std::fill_n(out, visible.width(), color);
        above = out;
    }
}

} // namespace platform::ui
